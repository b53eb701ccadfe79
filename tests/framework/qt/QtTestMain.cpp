// The test program's main: one application object for every test that needs
// the event loop, widgets or the unhandled-exception hook.
#include <gtest/gtest.h>

#include "TestApplication.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Also when CTest lists the tests, which it does without the test environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TestApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
