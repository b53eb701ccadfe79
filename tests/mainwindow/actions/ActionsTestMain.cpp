// Runs the action and quit tests inside the program's own application object,
// so that File > Quit takes the program's path. Its preferences and temporary
// files go into a folder of the test run's, removed at the end.
#include <gtest/gtest.h>

#include <QLocale>

#include <filesystem>

#include "app/FileTypes.h"
#include "app/MyApp.h"
#include "shared/FileSystemHelpers.h"
#include "tests/support/ChosenTests.h"
#include "tests/support/ProgramFolders.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Also when CTest lists the tests, which it does without the test environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const ProgramFolders folders("tovrin-actions-XXXXXX");
  if (!folders.made()) return 2;

  FileTypes::_Initialize();
  int result = 0;
  {
    MyApp application(argc, argv);
    gVarnholtGlobals1::SetExecutableFile(std::filesystem::path(TOVRIN_BUNDLE_DIR) / "MacOS" /
                                         "Tovrin");
    result = RunChosenTests();
  }
  return result;
}
