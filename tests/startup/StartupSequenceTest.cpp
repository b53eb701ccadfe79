// The start-up sequence and the application object's events and commands.
#include <gtest/gtest.h>

#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <stdexcept>

#include "StartupTestSupport.h"
#include "tests/support/UrlCatcher.h"
#include "tests/support/WholeFile.h"
#include "app/MenuBar1.h"
#include "app/MyAppTexts.h"
#include "devices/DriveState.h"
#include "framework/DialogSeam.h"
#include "framework/Window.h"
#include "shared/DialogWindow.h"
#include "shared/ETPhoneHome.h"
#include "shared/MenuItems.h"
#include "shared/Preferences.h"
#include "shared/PreferencesTexts.h"
#include "shared/ProgramState.h"
#include "shared/ShellModule.h"
#include "shared/StartupWindow.h"

namespace globals = gVarnholtGlobals1;

namespace {

std::string webCheckText() { return MenuItems::FileWebCheck()->text().toStdString(); }

void storeChecksDisabled(bool disabled) {
  globals::gPrefsDisableFutureVersionChecks = disabled;
  ASSERT_TRUE(PreferencesModule1::Global_WritePrefs());
  globals::gPrefsDisableFutureVersionChecks = false;
}

}  // namespace

// The preferences are read before the splash, the splash is shown modally
// and waited for, and the tool paths and the web check come after it: the
// stored "checks off" reaches the web-check item.
TEST(StartupSequence, RunsInOrderAndShowsTheMainWindowLast) {
  resetProgramState();
  storeChecksDisabled(true);
  globals::gCLIRoot.clear();
  ShellModule::gCLIPath.clear();
  ETPhoneHomeSocket* callerBefore = ETPhoneHomeModule::ETPhoneHomeCaller();

  gDriveFunctions::gDrives.reset();
  struct {
    bool shown = false, modal = false, prefsRead = false, toolPathsSet = true, mainWindow = true,
         drives = false;
    std::string about, webCheck;
  } atSplash;
  pressAKeyOnTheSplashWhenShown([&] {
    atSplash.shown = true;
    atSplash.drives = gDriveFunctions::gDrives && gDriveFunctions::gDrives->GetItemCount() == -1;
    atSplash.modal = gStartupWindow::Instance().isModal();
    atSplash.prefsRead = globals::gPrefsDisableFutureVersionChecks;
    atSplash.toolPathsSet = !globals::gCLIRoot.empty();
    atSplash.mainWindow = TestApp::instance().MainWindow() != nullptr;
    atSplash.about = MenuItems::AppleAbout()->text().toStdString();
    atSplash.webCheck = webCheckText();
  });
  TestApp::instance().Event_Open();

  ASSERT_TRUE(atSplash.shown);
  EXPECT_TRUE(atSplash.drives) << "the empty drive list exists before start-up goes on";
  EXPECT_TRUE(atSplash.modal);
  EXPECT_TRUE(atSplash.prefsRead) << "preferences are read before the splash";
  EXPECT_FALSE(atSplash.toolPathsSet) << "tool paths come after the splash";
  EXPECT_FALSE(atSplash.mainWindow);
  EXPECT_EQ(atSplash.about, "About Tovrin 7");
  EXPECT_EQ(atSplash.webCheck, "Web Check");

  EXPECT_FALSE(gStartupWindow::IsOpen() && gStartupWindow::Instance().isVisible());
  EXPECT_EQ(webCheckText(), "Enable Web Check");
  EXPECT_EQ(ETPhoneHomeModule::ETPhoneHomeCaller(), callerBefore) << "checks are off: no new check";
  EXPECT_EQ(globals::gCDBuild, !std::filesystem::exists("/usr/bin/sudo"));
  EXPECT_NE(globals::gCLIRoot.find("$'"), std::string::npos);
  EXPECT_TRUE(ShellModule::gCLIPath.ends_with("/Resources/"));
  EXPECT_EQ(globals::cr, "\r");
  EXPECT_EQ(globals::colon, " : ");
  EXPECT_EQ(globals::comma, ", ");
  ASSERT_NE(TestApp::instance().MainWindow(), nullptr);
  EXPECT_TRUE(TestApp::instance().MainWindow()->isVisible());
  EXPECT_TRUE(globals::gDoneStartup);
  EXPECT_TRUE(globals::gApplication_IsFront);
  EXPECT_EQ(TestApp::instance().quits, 0);
}

// A FIFO in the preferences file's place would hold the program in open()
// before any window: the program says it could not read the file and starts
// with its defaults.
TEST(StartupSequence, APreferencesFileThatIsAFifoIsToldAndStartUpGoesOn) {
  resetProgramState();
  const std::filesystem::path file = PreferencesModule1::Global_GetPrefsFile().value();
  std::filesystem::create_directories(file.parent_path());
  std::filesystem::remove(file);
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  std::vector<std::string> told;
  {
    fw::DialogSeam seam;
    pressAKeyOnTheSplashWhenShown();
    TestApp::instance().Event_Open();
    for (const auto& asked : seam.asked)
      if (asked.kind == fw::DialogKind::Message) told.push_back(asked.text);
  }
  std::filesystem::remove(file);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told[0], PreferencesTexts::kText_NotRead(file.string(), "it is not a regular file"));
  ASSERT_NE(TestApp::instance().MainWindow(), nullptr);
  EXPECT_TRUE(TestApp::instance().MainWindow()->isVisible());
  EXPECT_TRUE(globals::gDoneStartup);
}

TEST(StartupSequence, ChecksOnStartANewCheckAndSayDisable) {
  resetProgramState();
  ETPhoneHomeSocket* callerBefore = ETPhoneHomeModule::ETPhoneHomeCaller();
  pressAKeyOnTheSplashWhenShown();
  TestApp::instance().Event_Open();
  EXPECT_EQ(webCheckText(), "Disable Web Check");
  ASSERT_NE(ETPhoneHomeModule::ETPhoneHomeCaller(), nullptr);
  EXPECT_NE(ETPhoneHomeModule::ETPhoneHomeCaller(), callerBefore);
  EXPECT_NE(ETPhoneHomeModule::ETPhoneHomeCaller()->Delayed, nullptr)
      << "connects one second later";
}

TEST(StartupSequence, QuitFlagMeansNoMainWindow) {
  resetProgramState();
  globals::gDoQuit = true;
  pressAKeyOnTheSplashWhenShown();
  TestApp::instance().Event_Open();
  // Activations while the splash is up may already have asked to quit.
  const int quits = TestApp::instance().quits;
  EXPECT_GE(quits, 1);
  EXPECT_EQ(TestApp::instance().MainWindow(), nullptr);
  EXPECT_FALSE(globals::gDoneStartup);

  TestApp::instance().Event_Activate();  // a later activation quits as well
  EXPECT_EQ(TestApp::instance().quits, quits + 1);
  globals::gDoQuit = false;
  TestApp::instance().Event_Deactivate();
  EXPECT_FALSE(globals::gApplication_IsFront);
  TestApp::instance().Event_Activate();
  EXPECT_TRUE(globals::gApplication_IsFront);
  EXPECT_EQ(TestApp::instance().quits, quits + 1);
}

// Each press turns the check over, renames the item and writes the choice.
TEST(WebCheck, TogglesTheCaptionAndThePreference) {
  resetProgramState();
  QAction* webCheck = MenuBar1::MenuBar1().item("FileWebCheck");
  ETPhoneHomeSocket* callerBefore = ETPhoneHomeModule::ETPhoneHomeCaller();

  webCheck->trigger();  // checks were on: now off
  EXPECT_TRUE(globals::gPrefsDisableFutureVersionChecks);
  EXPECT_EQ(webCheckText(), "Enable Web Check");
  EXPECT_TRUE(storedChecksDisabled());
  EXPECT_EQ(ETPhoneHomeModule::ETPhoneHomeCaller(), callerBefore)
      << "switching off leaves the check alone";

  webCheck->trigger();  // and on again
  EXPECT_FALSE(globals::gPrefsDisableFutureVersionChecks);
  EXPECT_EQ(webCheckText(), "Disable Web Check");
  EXPECT_FALSE(storedChecksDisabled());
  ASSERT_NE(ETPhoneHomeModule::ETPhoneHomeCaller(), nullptr);
  EXPECT_NE(ETPhoneHomeModule::ETPhoneHomeCaller(), callerBefore)
      << "switching on starts a fresh check";
  EXPECT_FALSE(ETPhoneHomeModule::ETPhoneHomeCaller()->HasOpenedWindow());
}

// Quitting removes the preview files and the hand-over file from the
// temporary folder (its path holds a blank and a non-ASCII letter) and writes
// the preferences.
TEST(ApplicationClose, RemovesPreviewFilesAndWritesThePreferences) {
  resetProgramState();
  const std::filesystem::path folder = temporaryFolder();
  std::filesystem::create_directories(folder);
  for (const char* name :
       {"789012347891", "789012347891.jpg", "path.txt", "keep.txt", "x789012347891"})
    std::ofstream(folder / name) << "x";
  TestApp::instance().Event_Close();
  for (const char* gone : {"789012347891", "789012347891.jpg", "path.txt"})
    EXPECT_FALSE(std::filesystem::exists(folder / gone)) << gone;
  for (const char* kept : {"keep.txt", "x789012347891"})
    EXPECT_TRUE(std::filesystem::exists(folder / kept)) << kept;
  EXPECT_TRUE(std::filesystem::exists(*PreferencesModule1::Global_GetPrefsFile()));
}

// Quitting where no temporary folder can be made (no runtime folder, $TMPDIR
// naming a missing one) still writes the preferences and ends normally.
TEST(ApplicationCloseDeathTest, WritesThePreferencesWithoutATemporaryFolder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no folder made yet
  EXPECT_EXIT(
      {
        resetProgramState();
        unsetenv("XDG_RUNTIME_DIR");
        setenv("TMPDIR", "/nonexistent/tovrin-missing", 1);
        TestApp::instance().Event_Close();
        leaveTestProgram(std::filesystem::exists(*PreferencesModule1::Global_GetPrefsFile()) ? 0
                                                                                             : 1);
      },
      testing::ExitedWithCode(0), "");
}

// A handler that throws ends there; the program keeps running and says nothing.
TEST(UnhandledException, AThrowingHandlerLeavesTheProgramRunning) {
  resetProgramState();
  fw::Window window;
  int reached = 0;
  window.AddMenuHandler("FileClose", [&]() -> bool {
    ++reached;
    throw std::runtime_error("a failed look-up");
  });
  window.Show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(runEventsUntil([&] { return QApplication::activeWindow() == &window; }));
  QTimer::singleShot(0, [] { MenuBar1::MenuBar1().item("FileClose")->trigger(); });
  QTimer::singleShot(0, [] { throw 42; });
  bool later = false;
  QTimer::singleShot(5, [&] { later = true; });
  ASSERT_TRUE(runEventsUntil([&] { return later; }));
  EXPECT_EQ(reached, 1);
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(TestApp::instance().Event_UnhandledException(
      std::make_exception_ptr(std::runtime_error("x"))));
  EXPECT_EQ(visibleWindows<gDialogWindow>(), 0) << "no message";
  window.Close();
}

TEST(HelpCommands, VisitWebsiteOpensTheAddressAndHelpOnTheBootCdSaysSo) {
  resetProgramState();
  UrlCatcher https("https");
  MenuBar1::MenuBar1().item("HelpVisitWebsite")->trigger();
  ASSERT_EQ(https.opened.size(), 1u);
  EXPECT_EQ(https.opened[0], "https://tovrin.example");

  globals::gCDBuild = true;
  std::string message;
  QTimer::singleShot(0, [&] {
    auto* box = dynamic_cast<gDialogWindow*>(QApplication::activeModalWidget());
    if (!box) return;
    message = box->StaticText1->Text();
    box->PushButton3[1]->click();
  });
  MenuBar1::MenuBar1().item("HelpMenu")->trigger();
  EXPECT_EQ(message, "This feature is not available when booted from the boot CD.");
  globals::gCDBuild = false;
}

// Show Help opens the bundle's index page; every page the help links to is
// in the bundle, and every page there is reached from the index.
// Where nothing opens web pages, Show Help says where its page is, so the
// user can open it in a browser of their own.
TEST(HelpCommands, ShowHelpWithNoBrowserSaysWhereThePageIs) {
  resetProgramState();
  const std::filesystem::path index =
      std::filesystem::path(TOVRIN_BUNDLE_DIR) / "Resources" / "HelpFiles" / "index.html";
  fw::DialogSeam seam;
  seam.launchesFail = true;
  MenuBar1::MenuBar1().item("HelpMenu")->trigger();
  ASSERT_EQ(seam.launched, std::vector<std::string>{index.string()}) << "it was tried";
  ASSERT_EQ(seam.asked.size(), 1u);
  EXPECT_EQ(seam.asked[0].text, MyAppTexts::kText_HelpNotOpened(index.string()));
  EXPECT_NE(seam.asked[0].text.find("no web browser"), std::string::npos);
}

TEST(HelpCommands, ShowHelpOpensTheIndexPageOfTheBundle) {
  resetProgramState();
  const std::filesystem::path help =
      std::filesystem::path(TOVRIN_BUNDLE_DIR) / "Resources" / "HelpFiles";
  {
    fw::DialogSeam seam;
    MenuBar1::MenuBar1().item("HelpMenu")->trigger();
    ASSERT_EQ(seam.launched, std::vector<std::string>{(help / "index.html").string()});
    EXPECT_TRUE(seam.asked.empty()) << "no message on the way";
  }

  std::set<std::string> reached{"index.html"};
  std::vector<std::string> pages;
  for (const auto& entry : std::filesystem::directory_iterator(help))
    if (entry.path().extension() == ".html") pages.push_back(entry.path().filename().string());
  EXPECT_GE(pages.size(), 2u);
  const std::regex link(R"((?:href|src)="([^"#:]*)(?:#[^"]*)?")");
  for (const std::string& page : pages) {
    const std::string text = ReadWholeFile(help / page);
    for (std::sregex_iterator at(text.begin(), text.end(), link), end; at != end; ++at) {
      const std::string target = (*at)[1];
      if (target.empty()) continue;
      EXPECT_TRUE(std::filesystem::is_regular_file(help / target))
          << page << " links to " << target;
      reached.insert(target);
    }
  }
  for (const std::string& page : pages)
    EXPECT_TRUE(reached.count(page)) << page << " is reached from no page";
}

// Started without any display, the program says in one line what it needs
// and ends with status 1 (not Qt's abort).
TEST(ProgramStart, WithoutADisplayItSaysWhatItNeeds) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
    environment.remove(name);
  program.setProcessEnvironment(environment);
  program.start(QString::fromStdString(
                    (std::filesystem::path(TOVRIN_BUNDLE_DIR) / "MacOS" / "Tovrin").string()),
                {});
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 1);
  EXPECT_EQ(program.readAllStandardError().toStdString(),
            "Tovrin needs a desktop session (or QT_QPA_PLATFORM=offscreen) to run.\n");
}
