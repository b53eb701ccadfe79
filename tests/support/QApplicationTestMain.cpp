// Runs the test cases inside a plain QApplication, for the companions'
// windows, which stand on Qt alone: without the framework's stack switching
// they also run under ThreadSanitizer. Preferences and temporary files go
// into folders of this run's own.
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/ChosenTests.h"
#include "tests/support/ProgramFolders.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const ProgramFolders folders("tovrin-tests-XXXXXX");
  if (!folders.made()) return 2;
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RunChosenTests();
}
