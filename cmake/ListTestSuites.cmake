# Run after a test program is linked (tovrin_add_gtest): lists the program's
# test suites and writes one CTest test for each, which runs the suite's
# cases in one process. SETTINGS names the file that sets LAUNCHER, PREFIX,
# PROPERTIES, WORKING_DIRECTORY and OUTPUT; PROGRAM is the program.
include(${SETTINGS})
execute_process(
  COMMAND ${LAUNCHER} ${PROGRAM} --gtest_list_tests
  WORKING_DIRECTORY ${WORKING_DIRECTORY}
  RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE errors TIMEOUT 120)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${PROGRAM} did not list its tests (${result}):\n${listing}${errors}")
endif()

# A suite's line is its name and a dot; each case's line below it is indented.
# Parameter comments may hold characters a CMake list splits on: they go.
string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
string(REGEX REPLACE "[][;]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(content "")
macro(add_suite)
  if(suite)
    # A hang guard, not a time limit: ten minutes, and two more for each case.
    math(EXPR timeout "600 + 120 * ${cases}")
    set(test "${PREFIX}${suite}")
    string(APPEND content
      "add_test([==[${test}]==] ${launcher_arguments} [==[${PROGRAM}]==] "
      "[==[--gtest_filter=${suite}.*]==] --gtest_also_run_disabled_tests)\n"
      "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] "
      "SKIP_RETURN_CODE 77 TIMEOUT ${timeout} ${properties})\n")
  endif()
endmacro()

list(JOIN PROPERTIES " " properties)
set(launcher_arguments "")
foreach(argument IN LISTS LAUNCHER)
  string(APPEND launcher_arguments "[==[${argument}]==] ")
endforeach()
set(suite "")
set(cases 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*)\\.$")
    add_suite()
    set(suite "${CMAKE_MATCH_1}")
    set(cases 0)
  elseif(line MATCHES "^  [^ ]")
    math(EXPR cases "${cases} + 1")
  endif()
endforeach()
add_suite()
file(WRITE ${OUTPUT} "${content}")
