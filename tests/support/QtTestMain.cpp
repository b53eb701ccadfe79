// Runs the test cases inside the program's application object, on the offscreen platform unless
// the environment names another, and on preference and temporary folders of this run's own.
#include "framework/Application.h"

#include <QLocale>
#include <gtest/gtest.h>

#include "tests/support/ChosenTests.h"
#include "tests/support/ProgramFolders.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const ProgramFolders folders("tovrin-tests-XXXXXX");
  if (!folders.made()) return 2;
  fw::Application application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RunChosenTests();
}
