// The main window's action buttons open the work window of their mode for
// the selected device, and a device that has gone opens nothing; quitting,
// by the close box, File > Close or File > Quit, asks first, then closes the
// work windows through their own close, and a work window that refuses keeps
// the main window open.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "app/Window1Texts.h"
#include "devices/DriveState.h"
#include "framework/DialogSeam.h"
#include "framework/MenuBar.h"
#include "shared/LanguageStrings.h"
#include "base/ScopeGuard.h"
#include "explore/ExploreTexts.h"
#include "explore/ResultArchive.h"
#include "shared/ProgramState.h"
#include "tests/framework/TempFolder.h"
#include "tests/mainwindow/actions/WorkWindows.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/StandInCompanions.h"
#include "tests/support/WholeFile.h"

namespace texts = gVarnholtLanguageStrings;

namespace {

// The quit question; it says that running recoveries stop only while one runs.
std::string quitQuestion(bool aRecoveryRuns) {
  return texts::kCaption_Areyousureyouwishtoquit() +
         (aRecoveryRuns ? "\r\r" + Window1Texts::kText_QuitStopsRecoveries() : "");
}

// An explore window on disk92s1 whose scan has found one file: running, or
// finished with its results not saved.
QPointer<explore::PellmarWindow> ExploreWindowWithAFoundFile(bool scanning) {
  addDrive("disk92s1");
  QPointer<explore::PellmarWindow> explore = explore::PellmarWindow::Open("disk92s1");
  if (!explore || !explore->BeginJob(explore::PellmarWindow::Job::Scan)) return nullptr;
  explore->Process_FoundFile({"jpg", "JPEG", 4096, 1000, "/dev/rdisk92s1"});
  if (!scanning) explore->EndJob();
  return explore;
}

}  // namespace

TEST_F(MainWindowActions, EachActionButtonOpensItsWorkWindowForTheSelectedDevice) {
  const StandInCompanions companions;  // the explore window starts them as it opens
  const struct {
    int button;
    const char* device;
    std::string title;
    std::vector<OpenWorkWindow> (*openWindows)();
  } cases[] = {
      {0, "disk90s1", texts::kCaption_Undelete(), OpenWorkWindowsOf<PellmarUndeleteWindow>},
      {1, "disk91", texts::kCaption_Salvage(), OpenWorkWindowsOf<PellmarUndeleteWindow>},
      {2, "disk92s1", texts::kCaption_Salvage() + " - Stick",
       OpenWorkWindowsOf<explore::PellmarWindow>},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    addDrive(c.device, {{"Drive Title", "Stick"}});
    window->PagePanel1->SetValue(c.button + 1);
    listAndSelect(c.button, c.device);
    fw::DialogSeam seam;
    window->PushB[static_cast<size_t>(c.button)]->click();
    // Expert's window opens off the event loop.
    EXPECT_TRUE(runEventsUntil([&] { return !c.openWindows().empty(); }));
    std::vector<OpenWorkWindow> opened = c.openWindows();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(OpenWindowsBesides(window).size(), 1u) << "no window of another mode";
    EXPECT_EQ(opened[0].window->windowTitle().toStdString(), c.title);
    EXPECT_EQ(opened[0].device, c.device);
    if (auto* quick = dynamic_cast<PellmarUndeleteWindow*>(opened[0].window)) {
      EXPECT_EQ(quick->UndeleteMode(), c.button == 0);
    }
    EXPECT_TRUE(seam.asked.empty()) << seam.asked[0].text;

    // The main window stays as it was, and a second press opens a second window.
    EXPECT_EQ(window->PagePanel1->Value(), c.button + 1);
    EXPECT_EQ(selectedName(c.button), c.device);
    ASSERT_TRUE(window->PushB[static_cast<size_t>(c.button)]->isEnabled());
    window->PushB[static_cast<size_t>(c.button)]->click();
    EXPECT_TRUE(runEventsUntil([&] { return c.openWindows().size() == 2; }));
    opened = c.openWindows();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].device, opened[1].device);
    for (const OpenWorkWindow& work : opened) work.window->close();
    ASSERT_TRUE(runEventsUntil([&] { return OpenWindowsBesides(window).empty(); }));
  }
}

// Expert's window opens off the event loop: presses that come while one
// opens each open a window of their own, in the order pressed.
TEST_F(MainWindowActions, ExpertPressesWhileAWindowOpensEachOpenAWindow) {
  const StandInCompanions companions;
  window->PagePanel1->SetValue(3);
  fw::DialogSeam seam;
  for (const char* device : {"disk93s1", "disk94"}) {
    addDrive(device);
    listAndSelect(2, device);
    window->PushB[2]->click();
  }
  EXPECT_TRUE(runEventsUntil([] { return OpenWorkWindowsOf<explore::PellmarWindow>().size() == 2; }));
  std::vector<std::string> devices;
  for (const OpenWorkWindow& work : OpenWorkWindowsOf<explore::PellmarWindow>())
    devices.push_back(work.device);
  std::sort(devices.begin(), devices.end());
  EXPECT_EQ(devices, (std::vector<std::string>{"disk93s1", "disk94"}));
  EXPECT_TRUE(seam.asked.empty()) << seam.asked[0].text;
  for (const QPointer<QWidget>& work : OpenWindowsBesides(window))
    if (work) work->close();
  ASSERT_TRUE(runEventsUntil([&] { return OpenWindowsBesides(window).empty(); }));
}

TEST_F(MainWindowActions, AButtonWhoseDeviceHasGoneSaysSoRescansAndOpensNothing) {
  for (int button = 0; button < 3; ++button) {
    SCOPED_TRACE(button);
    listAndSelect(button, "disk97");  // listed, but no longer in the drive list
    gDriveFunctions::gDriveOldDeviceCount = 7;
    fw::DialogSeam seam;
    window->PushB[static_cast<size_t>(button)]->click();
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].text, Window1Texts::kText_DeviceGone());
    EXPECT_TRUE(OpenWindowsBesides(window).empty());
    EXPECT_FALSE(window->PushB[static_cast<size_t>(button)]->isEnabled());
    EXPECT_EQ(gDriveFunctions::gDriveOldDeviceCount, -1)
        << "the watcher's next tick rebuilds the drive list";
  }
}

TEST_F(MainWindowActions, EveryWayOfQuittingAsksFirstThenClosesTheWorkWindows) {
  const struct {
    const char* way;
    std::function<void(Window1&)> quit;
  } ways[] = {
      {"close box", [](Window1& main) { main.close(); }},
      {"File > Close", [](Window1& main) { main.HandleMenu("FileClose"); }},
      {"File > Quit", [](Window1&) { fw::MenuBar::shared().choose("FileQuit"); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    addDrive("disk91");
    const QPointer<PellmarUndeleteWindow> work =
        PellmarUndeleteWindow::Open("disk91", texts::kCaption_Salvage());
    ASSERT_TRUE(work);

    // Cancel: nothing closes.
    {
      fw::DialogSeam seam;
      way.quit(*window);
      ASSERT_EQ(seam.asked.size(), 1u);
      EXPECT_EQ(seam.asked[0].text, quitQuestion(false));
      EXPECT_TRUE(window->isVisible());
      ASSERT_TRUE(work);
      EXPECT_TRUE(work->isVisible());
    }
    // Quit: the work window closes through its own close, then the main window.
    fw::DialogSeam seam;
    seam.Queue(fw::DialogKind::Message, texts::kCaption_Quit());
    const QPointer<Window1> closedMain = window;
    way.quit(*window);
    EXPECT_EQ(seam.asked.size(), 1u);
    EXPECT_TRUE(!closedMain || !closedMain->isVisible());
    EXPECT_TRUE(!work || !work->isVisible());
    EXPECT_TRUE(runEventsUntil([&] { return work.isNull(); }))
        << "closed, the window deletes itself";

    EXPECT_TRUE(runEventsUntil([&] { return closedMain.isNull(); }))
        << "closed, the main window deletes itself";
    window = new Window1;  // a fresh main window for the next way
    window->DriveArbiter.SetMode(fw::TimerMode::Off);
    window->Show();
  }
}

// The quit question says that running recoveries will be stopped only
// while a scan, a copy or a Recover or Salvage run is going on.
TEST_F(MainWindowActions, TheQuitQuestionSpeaksOfRunningRecoveriesOnlyWhileOneRuns) {
  const StandInCompanions companions;
  using Job = explore::PellmarWindow::Job;
  enum class Work { None, Salvage, Explore };
  const struct {
    const char* state;
    Work work;             // the work window open beside the main window
    bool salvageRunning;   // the Salvage window runs
    Job exploreJob;        // what the explore window does
    bool aRecoveryRuns;
  } cases[] = {
      {"only the main window", Work::None, false, Job::None, false},
      {"an idle Salvage window", Work::Salvage, false, Job::None, false},
      {"a Salvage run", Work::Salvage, true, Job::None, true},
      {"an explore window with results", Work::Explore, false, Job::None, false},
      {"an explore window's scan", Work::Explore, false, Job::Scan, true},
      {"an explore window's copy", Work::Explore, false, Job::Salvage, true},
      {"an explore window's import", Work::Explore, false, Job::Import, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    QPointer<PellmarUndeleteWindow> salvage;
    QPointer<explore::PellmarWindow> explore;
    if (c.work == Work::Salvage) {
      addDrive("disk91");
      salvage = PellmarUndeleteWindow::Open("disk91", texts::kCaption_Salvage());
      ASSERT_TRUE(salvage);
      salvage->executing = c.salvageRunning;
    } else if (c.work == Work::Explore) {
      explore = ExploreWindowWithAFoundFile(false);
      ASSERT_TRUE(explore);
      if (c.exploreJob != Job::None) {
        ASSERT_TRUE(explore->BeginJob(c.exploreJob));
      }
    }
    fw::DialogSeam seam;  // no answer: Cancel
    fw::MenuBar::shared().choose("FileQuit");
    ASSERT_EQ(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].text, quitQuestion(c.aRecoveryRuns));
    EXPECT_TRUE(window->isVisible());
    if (salvage) {
      salvage->executing = false;
      salvage->close();
    }
    if (explore) {
      explore->EndJob();
      seam.Queue(fw::DialogKind::Message, "Don't Save");
      explore->close();
    }
    ASSERT_TRUE(runEventsUntil([&] { return OpenWindowsBesides(window).empty(); }));
  }
}

TEST_F(MainWindowActions, AfterAFailedLogInTheMainWindowClosesTheWorkWindowsWithoutAsking) {
  RefusingWindow work;
  work.refuse = false;
  work.Show();
  gVarnholtGlobals1::gDoQuit = true;
  fw::DialogSeam seam;
  window->close();
  gVarnholtGlobals1::gDoQuit = false;
  EXPECT_TRUE(seam.asked.empty());
  EXPECT_EQ(work.closeRequests, 1);
  EXPECT_FALSE(work.isVisible());
  EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowActions, AWorkWindowThatRefusesKeepsTheMainWindowOpen) {
  RefusingWindow kept;
  kept.Show();
  fw::DialogSeam seam;
  seam.Queue(fw::DialogKind::Message, texts::kCaption_Quit());
  window->close();
  EXPECT_EQ(seam.asked.size(), 1u) << "asked first";
  EXPECT_EQ(kept.closeRequests, 1);
  EXPECT_TRUE(kept.isVisible());
  EXPECT_TRUE(window->isVisible()) << "the program goes on";

  // Once the user lets it go, the next quit closes both.
  kept.refuse = false;
  seam.Queue(fw::DialogKind::Message, texts::kCaption_Quit());
  fw::MenuBar::shared().choose("FileQuit");
  EXPECT_FALSE(kept.isVisible());
  EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowActions, AnExploreWindowKeptAtTheQuitKeepsTheMainWindowAndItsScan) {
  const StandInCompanions companions;
  const QPointer<explore::PellmarWindow> explore = ExploreWindowWithAFoundFile(true);
  ASSERT_TRUE(explore);
  // The progress window is a window of its own, which the explore window owns.
  explore->pProgress =
      std::make_unique<explore::ProgressWindow>("Scanning disk92s1", true, 1u << 30, "", "");
  const QPointer<explore::ProgressWindow> progress = explore->pProgress.get();
  bool stopped = false;
  progress->onStop = [&stopped] { stopped = true; };

  // Quit, then Cancel at the explore window's own question: nothing closes or stops.
  fw::DialogSeam seam;
  seam.Queue(fw::DialogKind::Message, texts::kCaption_Quit());
  seam.Queue(fw::DialogKind::Message, texts::kCaption_Cancel());
  fw::MenuBar::shared().choose("FileQuit");
  ASSERT_EQ(seam.asked.size(), 2u);
  EXPECT_EQ(seam.asked[0].text, quitQuestion(true));
  EXPECT_NE(seam.asked[1].text, quitQuestion(true)) << "the explore window asks for itself";
  EXPECT_TRUE(window->isVisible()) << "the program goes on";
  ASSERT_TRUE(explore);
  EXPECT_TRUE(explore->isVisible());
  EXPECT_EQ(explore->RunningJob(), explore::PellmarWindow::Job::Scan);
  EXPECT_FALSE(stopped) << "the scan the user keeps was stopped";
  ASSERT_TRUE(progress);
  EXPECT_TRUE(progress->isVisible());

  // Quit, then Don't Save: the explore window goes with its progress window,
  // and the main window after them.
  seam.Queue(fw::DialogKind::Message, texts::kCaption_Quit());
  seam.Queue(fw::DialogKind::Message, "Don't Save");
  const QPointer<Window1> closedMain = window;
  fw::MenuBar::shared().choose("FileQuit");
  EXPECT_EQ(seam.asked.size(), 4u);
  EXPECT_TRUE(runEventsUntil([&] { return explore.isNull() && progress.isNull(); }));
  EXPECT_TRUE(!closedMain || !closedMain->isVisible());
}

TEST_F(MainWindowActions, SaveAtTheExploreWindowsQuestionSavesThenTheQuitGoesOn) {
  const StandInCompanions companions;
  const ScratchFolder folder;
  const QPointer<explore::PellmarWindow> explore = ExploreWindowWithAFoundFile(false);
  ASSERT_TRUE(explore);
  ASSERT_TRUE(explore->HasUnsavedResults());

  const std::filesystem::path archive = folder.path() / "results.dat";
  fw::DialogSeam seam;
  seam.Queue(fw::DialogKind::Message, texts::kCaption_Quit());
  seam.Queue(fw::DialogKind::Message, texts::kCaption_Save());
  seam.Queue(fw::DialogKind::SaveAs, archive.string());
  const QPointer<Window1> closedMain = window;
  fw::MenuBar::shared().choose("FileQuit");
  EXPECT_TRUE(runEventsUntil(
      [&] { return explore.isNull() && (!closedMain || !closedMain->isVisible()); }));
  EXPECT_EQ(ReadWholeFile(archive).rfind(
                explore::ArchiveRecords({"jpg", "JPEG", 4096, 1000, "/dev/rdisk92s1"}), 0),
            0u)
      << "the found file, then the device's records";
  EXPECT_EQ(seam.asked.size(), 3u) << "the quit question is not asked a second time";
}

// The program must end (a later sign-in given up: no administrator rights,
// or the password window cancelled): the quit that part of the program asks
// is the normal quit, without its question, and results not yet saved are
// offered for saving, Save or Don't Save: there is no staying.
TEST_F(MainWindowActions, AQuitAfterASignInGivenUpOffersTheUnsavedResultsForSaving) {
  const StandInCompanions companions;
  const struct {
    const char* answer;
    bool saved;
  } answers[] = {{"Save", true}, {"Cancel", false}};
  for (const auto& a : answers) {
    SCOPED_TRACE(a.answer);
    const ScratchFolder folder;
    const QPointer<explore::PellmarWindow> explore = ExploreWindowWithAFoundFile(false);
    ASSERT_TRUE(explore);
    const std::filesystem::path archive = folder.path() / "results.dat";
    fw::DialogSeam seam;
    seam.Queue(fw::DialogKind::Message, a.answer);
    seam.Queue(fw::DialogKind::SaveAs, archive.string());
    gVarnholtGlobals1::gDoQuit = true;
    const tovrin::ScopeGuard quitEnds([] { gVarnholtGlobals1::gDoQuit = false; });
    // What QCoreApplication::quit sends while the program's event loop runs.
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    const QPointer<Window1> closedMain = window;
    EXPECT_TRUE(runEventsUntil(
        [&] { return explore.isNull() && (!closedMain || !closedMain->isVisible()); }))
        << "the program did not end";
    ASSERT_GE(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].text, ExploreTexts::kText_CloseWithUnsavedResults())
        << "no quit question, the results offered";
    EXPECT_EQ(std::filesystem::exists(archive), a.saved);
    if (a.saved) {
      EXPECT_EQ(ReadWholeFile(archive).rfind(
                    explore::ArchiveRecords({"jpg", "JPEG", 4096, 1000, "/dev/rdisk92s1"}), 0),
                0u);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window = new Window1;  // a fresh main window for the next answer
    window->DriveArbiter.SetMode(fw::TimerMode::Off);
    window->Show();
  }
}

TEST_F(MainWindowActions, ASheetIsClosedByItsOwnWindowNotByTheMainWindow) {
  RefusingWindow owner;
  owner.refuse = false;
  owner.Show();
  RefusingWindow sheet;
  sheet.ShowWithin(&owner);
  fw::DialogSeam seam;
  seam.Queue(fw::DialogKind::Message, texts::kCaption_Quit());
  window->close();
  EXPECT_EQ(owner.closeRequests, 1);
  EXPECT_EQ(sheet.closeRequests, 0);
  EXPECT_FALSE(window->isVisible());
}
