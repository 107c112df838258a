# One static library per subsystem folder, built from every source file below it. Each
# library sees the headers of its own folder and of the layers it is declared to build on
# (and theirs, down to the foundation), so an include that runs up a layer fails to compile
# unless korv_reach_up names the file. The few upward edges the design needs (the hub
# creates the managers of the layers above it) make the libraries call each other in both
# directions, so programs link them all as one group through korv_engine, which also sees
# every header.

function(korv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# The folders under <folder> that hold headers.
function(korv_header_dirs folder out)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  set(dirs "")
  foreach(header IN LISTS headers)
    get_filename_component(dir ${header} DIRECTORY)
    list(APPEND dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# The header folders a subsystem sees: its own and those of every layer below it.
function(korv_visible_dirs folder out)
  get_property(known GLOBAL PROPERTY KORV_SUBSYSTEMS)
  if(NOT folder IN_LIST known)
    message(FATAL_ERROR "${folder} is not a subsystem declared before")
  endif()
  get_property(dirs GLOBAL PROPERTY KORV_VISIBLE_${folder})
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# korv_add_subsystem(<folder> [ON <lower folder>...]): creates korv_<folder> from
# <folder>/**/*.cpp, linked with the interface target korv_deps_<folder> when it exists,
# seeing the headers of <folder> and of the lower folders (declared before) and theirs.
function(korv_add_subsystem folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ON")
  korv_header_dirs(${folder} dirs)
  foreach(lower IN LISTS arg_ON)
    korv_visible_dirs(${lower} lower_dirs)
    list(APPEND dirs ${lower_dirs})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  set_property(GLOBAL PROPERTY KORV_VISIBLE_${folder} ${dirs})
  set_property(GLOBAL APPEND PROPERTY KORV_SUBSYSTEMS ${folder})

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/winmain\\.cpp$")
  if(NOT sources)
    return()
  endif()
  set(target korv_${folder})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PRIVATE ${dirs})
  if(TARGET korv_deps_${folder})
    target_link_libraries(${target} PUBLIC korv_deps_${folder})
  endif()
  korv_warnings(${target})
  set_property(GLOBAL APPEND PROPERTY KORV_LIBRARIES ${target})
endfunction()

# korv_reach_up(<higher folder> FROM <folder> FILES <name>...): lets the named files of
# <folder> (base names, found anywhere below it) include what <higher folder> sees.
function(korv_reach_up higher)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FROM" "FILES")
  korv_visible_dirs(${higher} dirs)
  foreach(name IN LISTS arg_FILES)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${arg_FROM}/${name})
    list(LENGTH found count)
    if(NOT count EQUAL 1)
      message(FATAL_ERROR "korv_reach_up: ${count} files named ${name} under ${arg_FROM}/")
    endif()
    set_property(SOURCE ${found} APPEND PROPERTY INCLUDE_DIRECTORIES ${dirs})
  endforeach()
endfunction()

# korv_add_engine(): korv_engine, the interface target that programs link: every subsystem
# library as one group, with every header and third-party library they use.
function(korv_add_engine)
  get_property(libraries GLOBAL PROPERTY KORV_LIBRARIES)
  get_property(folders GLOBAL PROPERTY KORV_SUBSYSTEMS)
  set(include_dirs "")
  foreach(folder IN LISTS folders)
    korv_visible_dirs(${folder} dirs)
    list(APPEND include_dirs ${dirs})
  endforeach()
  list(REMOVE_DUPLICATES include_dirs)

  add_library(korv_engine INTERFACE)
  target_link_libraries(korv_engine INTERFACE "$<LINK_GROUP:RESCAN,${libraries}>")
  foreach(library IN LISTS libraries)
    target_link_libraries(korv_engine INTERFACE $<TARGET_PROPERTY:${library},INTERFACE_LINK_LIBRARIES>)
  endforeach()
  target_include_directories(korv_engine INTERFACE ${include_dirs})
endfunction()
