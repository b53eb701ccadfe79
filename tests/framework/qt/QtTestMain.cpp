// The test program's main: one application object for every test that needs
// the event loop, widgets or the unhandled-exception hook, on preference and
// temporary folders of this run's own.
#include <gtest/gtest.h>

#include "TestApplication.h"
#include "tests/support/ChosenTests.h"
#include "tests/support/ProgramFolders.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Also when CTest lists the tests, which it does without the test environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const ProgramFolders folders("tovrin-tests-XXXXXX");
  if (!folders.made()) return 2;
  TestApplication application(argc, argv);
  return RunChosenTests();
}
