# Run by CTest for each program of korv_add_test_suites: lists the program's suites into
# KORV_TEST_LIST when the program is newer than the list, then reads the list.

get_filename_component(korv_program_name ${KORV_TEST_PROGRAM} NAME)
if(NOT EXISTS ${KORV_TEST_PROGRAM})
  add_test(${korv_program_name}_NOT_BUILT ${korv_program_name}_NOT_BUILT)
  return()
endif()

if(${KORV_TEST_PROGRAM} IS_NEWER_THAN ${KORV_TEST_LIST})
  execute_process(COMMAND ${KORV_TEST_PROGRAM} --gtest_list_tests
    WORKING_DIRECTORY ${KORV_TEST_FOLDER}
    OUTPUT_VARIABLE korv_listing ERROR_VARIABLE korv_errors RESULT_VARIABLE korv_result)
  if(NOT korv_result EQUAL 0)
    message(FATAL_ERROR "${korv_program_name} --gtest_list_tests failed (${korv_result}):\n${korv_errors}")
  endif()
  # A suite line starts at the margin and ends in a dot, before a comment on typed suites.
  string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_/]*\\." korv_suites "${korv_listing}")
  set(korv_tests "")
  foreach(korv_line IN LISTS korv_suites)
    string(REGEX REPLACE "^\n?(.*)\\.$" "\\1" korv_suite "${korv_line}")
    if(korv_suite MATCHES "^DISABLED_")
      continue()
    endif()
    string(APPEND korv_tests
      "add_test([==[${korv_suite}]==] [==[${KORV_TEST_PROGRAM}]==] [==[--gtest_filter=${korv_suite}.*]==])\n"
      "set_tests_properties([==[${korv_suite}]==] PROPERTIES LABELS [==[${KORV_TEST_LABEL}]==] "
      "WORKING_DIRECTORY [==[${KORV_TEST_FOLDER}]==])\n")
  endforeach()
  file(WRITE ${KORV_TEST_LIST} "${korv_tests}")
endif()
include(${KORV_TEST_LIST})
