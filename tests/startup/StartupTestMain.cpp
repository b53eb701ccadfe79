// The test program's main: the program's own start-up routine (file types,
// then the application object with its menu bar), on private configuration
// and temporary folders, with the bundle as the program's home.
#include <gtest/gtest.h>

#include <QDir>
#include <QMenuBar>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "StartupTestSupport.h"
#include "app/FileTypes.h"
#include "framework/Keyboard.h"
#include "shared/ETPhoneHome.h"
#include "shared/FileSystemHelpers.h"
#include "shared/MenuItems.h"
#include "shared/Preferences.h"
#include "shared/ProgramState.h"
#include "shared/StartupWindow.h"
#include "tests/support/ChosenTests.h"
#include "tests/support/ProgramFolders.h"

namespace {

std::filesystem::path testRoot;

}  // namespace

bool storedChecksDisabled() {
  const bool inMemory = gVarnholtGlobals1::gPrefsDisableFutureVersionChecks;
  PreferencesModule1::Global_CheckPrefs();
  const bool stored = gVarnholtGlobals1::gPrefsDisableFutureVersionChecks;
  gVarnholtGlobals1::gPrefsDisableFutureVersionChecks = inMemory;
  return stored;
}

std::string temporaryFolder() { return gVarnholtGlobals1::FS_TempFolder()->Path().string(); }

void leaveTestProgram(int code) {
  std::error_code ignored;
  std::filesystem::remove_all(testRoot, ignored);
  _exit(code);
}

void resetProgramState() {
  namespace globals = gVarnholtGlobals1;
  // The quit is decided: the main window closes without asking.
  globals::gDoQuit = true;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isWindow() && widget->isVisible() && !qobject_cast<QMenu*>(widget)) widget->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  globals::gDoQuit = false;
  globals::gDoneStartup = false;
  globals::gCDBuild = false;
  globals::gApplication_IsFront = false;
  globals::gLogToScreen = false;
  globals::logfilestream.clear();
  globals::gPrefsDisableFutureVersionChecks = false;
  if (auto prefs = PreferencesModule1::Global_GetPrefsFile()) std::filesystem::remove(*prefs);
  fw::Keyboard::SetStateSource({});
  ETPhoneHomeModule::SetNetworkCheck([] { return true; });
  setenv("TOVRIN_VERSION_SERVER", "127.0.0.1:1", 1);  // nothing listens there
  MenuItems::SetText(MenuItems::AppleAbout(), "");
  MenuItems::SetText(MenuItems::FileWebCheck(), "Web Check");
  TestApp::instance().quits = 0;
}

void pressAKeyOnTheSplashWhenShown(std::function<void()> whileShown) {
  auto* poll = new QTimer(&TestApp::instance());
  QObject::connect(poll, &QTimer::timeout, poll, [poll, whileShown] {
    if (!gStartupWindow::IsOpen() || !gStartupWindow::Instance().isVisible()) return;
    if (whileShown) whileShown();
    QTest::keyClick(&gStartupWindow::Instance(), Qt::Key_Space);
    poll->deleteLater();
  });
  poll->start(10);
}

namespace {

// Each test leaves the program as it found it, so that the tests also run
// one after another in one process.
class ResetAfterEachTest : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { resetProgramState(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Also when CTest lists the tests, which it does without the test environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A blank and a non-ASCII letter in the temporary folder's path: commands
  // that name it must quote it.
  const ProgramFolders folders("tovrin start\xc3\xa9 XXXXXX");
  if (!folders.made()) return 2;
  testRoot = folders.root();

  FileTypes::_Initialize();
  int result = 0;
  {
    TestApp application(argc, argv);
    gVarnholtGlobals1::SetExecutableFile(std::filesystem::path(TOVRIN_BUNDLE_DIR) / "MacOS" /
                                         "Tovrin");
    resetProgramState();
    testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachTest);
    result = RunChosenTests();
  }
  return result;
}
