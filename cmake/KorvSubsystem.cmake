# One static library per subsystem folder, built from every source file below it.
# The subsystems call each other in both directions (the hub creates the managers of the
# layers above it), so every library sees every subsystem's headers and programs link
# them all as one group through korv_engine.

function(korv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# korv_add_subsystems(<folder>...): creates korv_<folder> from <folder>/**/*.cpp for each
# folder that has sources, linked with the interface target korv_deps_<folder>, then
# korv_engine, the interface target that programs link.
function(korv_add_subsystems)
  set(libraries "")
  set(include_dirs "")
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    foreach(header IN LISTS headers)
      get_filename_component(dir ${header} DIRECTORY)
      list(APPEND include_dirs ${dir})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES include_dirs)

  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/shell/winmain\\.cpp$")
    if(NOT sources)
      continue()
    endif()
    set(target korv_${folder})
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${include_dirs})
    if(TARGET korv_deps_${folder})
      target_link_libraries(${target} PUBLIC korv_deps_${folder})
    endif()
    korv_warnings(${target})
    list(APPEND libraries ${target})
  endforeach()

  add_library(korv_engine INTERFACE)
  target_link_libraries(korv_engine INTERFACE "$<LINK_GROUP:RESCAN,${libraries}>")
  foreach(library IN LISTS libraries)
    target_link_libraries(korv_engine INTERFACE $<TARGET_PROPERTY:${library},INTERFACE_LINK_LIBRARIES>)
  endforeach()
  target_include_directories(korv_engine INTERFACE ${include_dirs})
endfunction()
