# Run by CTest for each program of korv_add_test_suites: lists the program's suites into
# KORV_TEST_LIST when the program or its settings are newer than the list, then reads it.

get_filename_component(korv_program_name ${KORV_TEST_PROGRAM} NAME)
if(NOT EXISTS ${KORV_TEST_PROGRAM})
  add_test(${korv_program_name}_NOT_BUILT ${korv_program_name}_NOT_BUILT)
  return()
endif()

# Appends to korv_tests the registration of a test running the cases the filter selects.
macro(korv_register name filter)
  string(APPEND korv_tests
    "add_test([==[${name}]==] [==[${KORV_TEST_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${KORV_TEST_LABEL}]==] "
    "WORKING_DIRECTORY [==[${KORV_TEST_FOLDER}]==])\n")
endmacro()

if(${KORV_TEST_PROGRAM} IS_NEWER_THAN ${KORV_TEST_LIST} OR ${KORV_TEST_SETTINGS} IS_NEWER_THAN ${KORV_TEST_LIST})
  execute_process(COMMAND ${KORV_TEST_PROGRAM} --gtest_list_tests
    WORKING_DIRECTORY ${KORV_TEST_FOLDER}
    OUTPUT_VARIABLE korv_listing ERROR_VARIABLE korv_errors RESULT_VARIABLE korv_result)
  if(NOT korv_result EQUAL 0)
    message(FATAL_ERROR "${korv_program_name} --gtest_list_tests failed (${korv_result}):\n${korv_errors}")
  endif()
  # Suite lines start at the margin and end in a dot, case lines are indented; either may
  # carry a comment (typed and parameterised tests). No name holds a semicolon.
  string(REPLACE ";" "" korv_listing "${korv_listing}")
  string(REPLACE "\n" ";" korv_lines "${korv_listing}")
  set(korv_tests "")
  set(korv_suite "")
  # (CTest reads this without the policies of a project: no IN_LIST.)
  set(korv_case_by_case -1)
  foreach(korv_line IN LISTS korv_lines)
    if(korv_line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
      set(korv_suite ${CMAKE_MATCH_1})
      list(FIND KORV_TEST_CASE_BY_CASE ${korv_suite} korv_case_by_case)
      if(korv_suite MATCHES "^DISABLED_")
        set(korv_suite "")
      elseif(korv_case_by_case EQUAL -1)
        korv_register(${korv_suite} ${korv_suite}.*)
      endif()
    elseif(korv_line MATCHES "^  ([A-Za-z_][A-Za-z0-9_/]*)" AND korv_suite AND NOT korv_case_by_case EQUAL -1)
      set(korv_case ${korv_suite}.${CMAKE_MATCH_1})
      if(NOT korv_case MATCHES "\\.DISABLED_")
        korv_register(${korv_case} ${korv_case})
      endif()
    endif()
  endforeach()
  file(WRITE ${KORV_TEST_LIST} "${korv_tests}")
endif()
include(${KORV_TEST_LIST})
