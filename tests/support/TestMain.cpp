// Runs the test cases, and every program they start, on preference and
// temporary folders of this run's own (ProgramFolders), never on the
// developer's: Qt's file dialogs remember their folders in the preferences.
#include <gtest/gtest.h>

#include "tests/support/ChosenTests.h"
#include "tests/support/ProgramFolders.h"

int main(int argc, char** argv) {
  const ProgramFolders folders("tovrin-tests-XXXXXX");
  if (!folders.made()) return 2;
  ::testing::InitGoogleTest(&argc, argv);
  return RunChosenTests();
}
