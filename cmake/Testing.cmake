# tovrin_add_gtest(NAME SOURCES a.cpp ... [LIBS lib ...] [ENV VAR=value ...] [ASAN] [TSAN] [QT] [XVFB]
#                  [SERIAL] [LOCK resource] [MAIN library] [LONG])
#   One GoogleTest program; each of its test suites becomes a CTest test. Test code is
#   compiled without optimisation: it runs briefly and compiles twice as fast;
#   the program is linked position-dependent, which starts it faster.
#   ASAN builds that program with AddressSanitizer and UndefinedBehaviorSanitizer
#   and links the sanitized twins of the project's libraries in LIBS (see
#   Sanitize.cmake); TSAN does the same with ThreadSanitizer, and its tests'
#   names begin with "ThreadSanitizer.". QT gives it a
#   QApplication (tests/support) and runs it on Qt's offscreen platform; XVFB
#   runs such a program on a virtual X screen of its own instead (xvfb-run),
#   where xvfb-run exists; SERIAL runs each of its tests alone (tests that watch
#   the machine's own devices, which other tests attach and detach meanwhile);
#   LOCK runs its tests one after another, and apart from any other test holding
#   the same resource, while the rest of the suite goes on beside them. MAIN
#   names the library whose main() runs the tests (tovrin_qt_test_main with QT,
#   else tovrin_test_main); each gives the program and what it starts
#   preference and temporary folders of their own (tests/support). LONG starts
#   its tests before the others: a fresh build has no timings of its own for
#   ctest to order by, and a long test started last runs on alone at the end.
#   TOVRIN_SOURCE_DIR, TOVRIN_BINARY_DIR, TOVRIN_BUNDLE_DIR and
#   TOVRIN_SANITIZED_DIR name this build's folders in every test source
#   (tests/support/TestPaths.h), and every test
#   program and test library links ReadWholeFile (tests/support/WholeFile.h).
#
# tovrin_add_test_library(NAME SOURCES a.cpp ... [LIBS lib ...])
#   Test code that several test programs share, compiled once (without
#   optimisation, like the tests) into a static library; it sees this build's
#   folders as the tests do. A test program marked ASAN or TSAN links its
#   sanitized twin. It builds only where a program links it: a library that
#   only sanitized programs link is built sanitized alone.
find_package(GTest REQUIRED)

# Each test suite of a program becomes one CTest test, named after the suite
# (with the prefix), that runs the suite's cases in one process: a sanitized
# program's start costs more than most of its cases. The suites are listed
# once the program is linked (ListTestSuites.cmake); a suite in which every
# case was skipped is reported as skipped (tests/support/ChosenTests.h).
set(TOVRIN_LIST_TEST_SUITES ${CMAKE_CURRENT_LIST_DIR}/ListTestSuites.cmake)
function(tovrin_add_test_suites name prefix launcher properties)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${name})
  # Written only when they change; a change links the program again, and so
  # lists its suites again with the new settings.
  string(CONCAT settings
    "set(LAUNCHER [==[${launcher}]==])\n"
    "set(PREFIX [==[${prefix}]==])\n"
    "set(PROPERTIES [==[${properties}]==])\n"
    "set(WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "set(OUTPUT [==[${base}_suites.cmake]==])\n")
  file(CONFIGURE OUTPUT ${base}_settings.cmake CONTENT "${settings}" @ONLY)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${base}_settings.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DSETTINGS=${base}_settings.cmake
            -P ${TOVRIN_LIST_TEST_SUITES}
    BYPRODUCTS ${base}_suites.cmake VERBATIM)
  file(WRITE ${base}_include.cmake
    "if(EXISTS [==[${base}_suites.cmake]==])\n"
    "  include([==[${base}_suites.cmake]==])\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# Test code runs briefly: no optimisation. Its fixtures often sit in an
# anonymous namespace, and GCC warns of a test class deriving from one when it
# meets it outside the main file, as a header would define it; in a unity
# batch (cmake/Unity.cmake) every source is such a file, and that is no fault.
set(TOVRIN_TEST_COMPILE_OPTIONS -O0)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND TOVRIN_TEST_COMPILE_OPTIONS -Wno-subobject-linkage)
endif()

function(tovrin_add_test_library name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC EXCLUDE_FROM_ALL ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${TOVRIN_TEST_COMPILE_OPTIONS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC tovrin_test_paths tovrin_whole_file ${T_LIBS})
endfunction()

function(tovrin_add_gtest name)
  cmake_parse_arguments(T "ASAN;TSAN;QT;XVFB;SERIAL;LONG" "LOCK;MAIN" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${TOVRIN_TEST_COMPILE_OPTIONS})
  # Every test suite starts the program anew; a position-dependent program
  # has none of the half million address fix-ups a sanitized one needs at
  # each start.
  target_link_options(${name} PRIVATE -no-pie)
  if(NOT T_MAIN)
    set(T_MAIN tovrin_test_main)
    if(T_QT)
      set(T_MAIN tovrin_qt_test_main)
    endif()
  endif()
  set(libs ${T_MAIN} ${T_LIBS} tovrin_test_paths tovrin_whole_file)
  target_link_libraries(${name} PRIVATE GTest::gtest)
  if(T_ASAN)
    tovrin_sanitize(${name})
    tovrin_link_sanitized(${name} LIBS ${libs})
  elseif(T_TSAN)
    tovrin_sanitize(${name} THREAD)
    tovrin_link_sanitized(${name} THREAD LIBS ${libs})
  else()
    target_link_libraries(${name} PRIVATE ${libs})
  endif()
  set(env ${T_ENV})
  # Under Xvfb, Qt's platform plug-in reaches D-Bus, which keeps allocations
  # for the life of the process; matching them against a suppression list
  # makes the sanitizer symbolize at exit, which can hang in its own
  # symbolizer. Those programs run without the leak check.
  if(T_ASAN AND T_XVFB)
    list(PREPEND env ASAN_OPTIONS=detect_leaks=0)
  endif()
  if(T_TSAN)
    list(PREPEND env
         TSAN_OPTIONS=halt_on_error=1:suppressions=${CMAKE_SOURCE_DIR}/tests/support/ThreadSanitizer.supp)
  endif()
  set(launcher "")
  find_program(TOVRIN_XVFB_RUN xvfb-run)
  if(T_QT AND T_XVFB AND TOVRIN_XVFB_RUN)
    set(launcher "${TOVRIN_XVFB_RUN};-a;-s;-screen 0 1280x800x24")
    list(APPEND env QT_QPA_PLATFORM=xcb)
  elseif(T_QT)
    list(APPEND env QT_QPA_PLATFORM=offscreen)
  endif()
  # The environment goes on the command line through env(1).
  if(env)
    set(launcher env ${env} ${launcher})
  endif()
  set(properties RUN_SERIAL ${T_SERIAL})
  if(T_LOCK)
    list(APPEND properties RESOURCE_LOCK ${T_LOCK})
  endif()
  if(T_LONG)
    list(APPEND properties COST 1000)
  endif()
  # A test that runs plain and again under ThreadSanitizer keeps its name
  # apart there.
  set(prefix "")
  if(T_TSAN)
    set(prefix ThreadSanitizer.)
  endif()
  tovrin_add_test_suites(${name} "${prefix}" "${launcher}" "${properties}")
endfunction()
