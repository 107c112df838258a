# Fails when the kept copy KEPT of a file the build makes (MADE) differs from it.
# Usage: cmake -DMADE=<made file> -DKEPT=<kept copy> -P KorvCheckKeptCopy.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${MADE} ${KEPT} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${KEPT} is out of date with the declarations it is made from: "
    "copy ${MADE} over it and commit it")
endif()
