# One static library per subsystem folder, built from every source file below it.

set(KORV_SUBSYSTEM_LIBRARIES "")

function(korv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# korv_add_subsystem(<folder> [DEPS <targets>...])
# Creates korv_<folder> from <folder>/**/*.cpp; every folder holding headers is a public include path.
function(korv_add_subsystem folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  list(FILTER sources EXCLUDE REGEX "/shell/winmain\\.cpp$")
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  set(include_dirs ${CMAKE_SOURCE_DIR}/${folder})
  foreach(header IN LISTS headers)
    get_filename_component(dir ${header} DIRECTORY)
    list(APPEND include_dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES include_dirs)

  set(target korv_${folder})
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${include_dirs})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  korv_warnings(${target})
  set(KORV_SUBSYSTEM_LIBRARIES ${KORV_SUBSYSTEM_LIBRARIES} ${target} PARENT_SCOPE)
endfunction()
