# tovrin_add_gtest(NAME SOURCES a.cpp ... [LIBS lib ...] [ASAN] [QT])
#   One GoogleTest program; each test case becomes a CTest test.
#   ASAN builds that program (not the libraries it links) with AddressSanitizer
#   and UndefinedBehaviorSanitizer; QT gives it a QApplication (tests/support)
#   and runs it on Qt's offscreen platform.
include(GoogleTest)
find_package(GTest REQUIRED)

function(tovrin_add_gtest name)
  cmake_parse_arguments(T "ASAN;QT" "" "SOURCES;LIBS;ENV" ${ARGN})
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
  if(T_QT)
    list(APPEND env QT_QPA_PLATFORM=offscreen)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
