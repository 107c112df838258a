# Registers GoogleTest programs with CTest one test per test suite: each suite runs its cases
# in one process (a sanitized process is slow to start), and CTest still names the suite,
# selects it with -R and labels it with its subsystem. The suites are listed when CTest runs
# (again whenever the program is newer than the list), so a new suite needs no configure step.

set(KORV_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/KorvTestSuitesList.cmake)

# korv_add_test_suites(<target> LABEL <label> WORKING_DIRECTORY <folder> [CASE_BY_CASE <suite>...])
# The CASE_BY_CASE suites register each case alone (<Suite>.<Case>): for cases that spend
# their time in programs of their own, where one process would only take away parallelism.
function(korv_add_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;WORKING_DIRECTORY" "CASE_BY_CASE")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(KORV_TEST_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(KORV_TEST_LIST [==[${list_file}]==])
set(KORV_TEST_LABEL [==[${arg_LABEL}]==])
set(KORV_TEST_FOLDER [==[${arg_WORKING_DIRECTORY}]==])
set(KORV_TEST_CASE_BY_CASE [==[${arg_CASE_BY_CASE}]==])
set(KORV_TEST_SETTINGS [==[${include_file}]==])
include([==[${KORV_TEST_SUITES_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
