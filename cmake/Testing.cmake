# tovrin_add_gtest(NAME SOURCES a.cpp ... [LIBS lib ...] [ENV VAR=value ...] [ASAN] [QT] [XVFB] [SERIAL]
#                  [LOCK resource])
#   One GoogleTest program; each test case becomes a CTest test.
#   ASAN builds that program (not the libraries it links) with AddressSanitizer
#   and UndefinedBehaviorSanitizer (see Sanitize.cmake); QT gives it a QApplication (tests/support)
#   and runs it on Qt's offscreen platform; XVFB runs such a program on a
#   virtual X screen of its own instead (xvfb-run), where xvfb-run exists;
#   SERIAL runs each of its tests alone (tests that watch the machine's own
#   devices, which other tests attach and detach meanwhile); LOCK runs its
#   tests one after another, and apart from any other test holding the same
#   resource, while the rest of the suite goes on beside them.
include(GoogleTest)
find_package(GTest REQUIRED)

function(tovrin_add_gtest name)
  cmake_parse_arguments(T "ASAN;QT;XVFB;SERIAL" "LOCK" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_QT)
    target_link_libraries(${name} PRIVATE GTest::gtest tovrin_qt_test_main ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${T_LIBS})
  endif()
  target_compile_definitions(${name} PRIVATE
    TOVRIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TOVRIN_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TOVRIN_BUNDLE_DIR="${TOVRIN_BUNDLE_DIR}")
  if(T_ASAN)
    tovrin_sanitize(${name})
  endif()
  set(env ${T_ENV})
  set(launcher "")
  find_program(TOVRIN_XVFB_RUN xvfb-run)
  if(T_QT AND T_XVFB AND TOVRIN_XVFB_RUN)
    set(launcher "${TOVRIN_XVFB_RUN};-a;-s;-screen 0 1280x800x24")
    list(APPEND env QT_QPA_PLATFORM=xcb)
  elseif(T_QT)
    list(APPEND env QT_QPA_PLATFORM=offscreen)
  endif()
  # The environment goes on the command line through env(1): a list given
  # as the ENVIRONMENT property of discovered tests keeps only its first
  # entry and pushes the rest onto the properties after it.
  if(env)
    set(launcher env ${env} ${launcher})
  endif()
  if(launcher)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  endif()
  set(properties TIMEOUT 600 RUN_SERIAL ${T_SERIAL})
  if(T_LOCK)
    list(APPEND properties RESOURCE_LOCK ${T_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
