// Window1: opening and closing, the start-up shell and the menu items the
// main window serves.
#include "app/Window1.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <vector>

#include "app/Window1Texts.h"
#include "devices/DriveState.h"
#include "framework/Shell.h"
#include "quickrecovery/PellmarUndeleteWindow.h"
#include "explore/PellmarWindow.h"
#include "base/Text.h"
#include "shared/DialogFunctions.h"
#include "shared/LanguageStrings.h"
#include "shared/ProgramState.h"

namespace texts = gVarnholtLanguageStrings;
namespace globals = gVarnholtGlobals1;

void Window1::bindMenuHandlers() {
  AddMenuHandler("FileClose", [this] { return _FileClose_Action(); });
  AddMenuHandler("FileAttachDiskImage", [this] { return _FileAttachDiskImage_Action(); });
  AddMenuHandler("FileRescan", [this] { return _FileRescan_Action(); });
}

void Window1::Event_Open() {
  if (globals::gCDBuild) mountEveryDiskOnTheBootCd();
  // The watcher's first tick, at once, then sees a change and starts the
  // first build: the lists fill as soon as the window shows.
  gDriveFunctions::gDriveOldDriveCount = -1;
  DriveArbiter.SetPeriod(1);
  Shell1.commandslist.push_back(globals::gSudo + "ls" + globals::gSudoKill + ";exit");
  Shell1.Initialise();
}

// On the boot CD every disk is mounted before the devices are listed. Here
// the boot-CD run has no sudo and `disktool -m` mounts nothing, so the
// sequence is harmless.
void Window1::mountEveryDiskOnTheBootCd() {
  fw::Shell shell;
  shell.Execute("ls /dev/disk?");
  const int32_t fields = tovrin::CountFields(shell.Result(), "/dev/");
  std::string line;
  for (int32_t i = 0; i <= fields; ++i) line += "disktool -m disk" + std::to_string(i) + ";";
  shell.Execute(line + "mount");
}

namespace {

// A scan, a copy or a Recover or Salvage run is going on in a work window.
bool aRecoveryRuns() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible()) continue;
    if (const auto* quick = dynamic_cast<const PellmarUndeleteWindow*>(widget);
        quick && quick->executing)
      return true;
    if (const auto* explore = dynamic_cast<const explore::PellmarWindow*>(widget)) {
      const explore::PellmarWindow::Job job = explore->RunningJob();
      if (job == explore::PellmarWindow::Job::Scan || job == explore::PellmarWindow::Job::Salvage)
        return true;
    }
  }
  return false;
}

bool isWorkWindow(const fw::Window* window) {
  return dynamic_cast<const PellmarUndeleteWindow*>(window) ||
         dynamic_cast<const explore::PellmarWindow*>(window);
}

std::string quitQuestion() {
  std::string question = texts::kCaption_Areyousureyouwishtoquit();
  if (aRecoveryRuns()) question += "\r\r" + Window1Texts::kText_QuitStopsRecoveries();
  return question;
}

}  // namespace

// Every way of closing the main window ends the program, so the windows
// opened from it close first, through their own close: each stops its
// timers, threads and tools, and may refuse (a run the user keeps, results
// not yet saved); then the main window stays open too.
bool Window1::Event_CancelClose() {
  globals::gQuitting = true;
  const bool keepOpen =
      (!globals::gDoQuit && !quitConfirmed_ &&
       !gDialogFunctions::Global_Dialog(quitQuestion(), texts::kCaption_Quit(),
                                        texts::kCaption_Cancel())) ||
      !closeWorkWindows();
  // Cancelled or refused: the jobs that go on end as they always do. A save
  // that the quit waits for carries it on (GoOnQuitting).
  if (keepOpen) globals::gQuitting = false;
  return keepOpen;
}

void Window1::GoOnQuitting() {
  quitConfirmed_ = true;
  globals::gQuitting = true;
  close();
  quitConfirmed_ = false;
}

bool Window1::closeWorkWindows() {
  // Taken first: a closing window may delete itself or open others.
  std::vector<QPointer<fw::Window>> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = dynamic_cast<fw::Window*>(widget);
    // A window with a parent (a sheet) is closed by the window it belongs to.
    if (window && window != this && !window->parentWidget() && window->isVisible())
      windows.emplace_back(window);
  }
  // Every copy stops at once, as the question promised: none runs on while
  // a window asks about its results.
  for (const QPointer<fw::Window>& window : windows)
    if (auto* explore = dynamic_cast<explore::PellmarWindow*>(window.data()))
      explore->StopCopyForQuit();
  // The work windows first: each closes the windows it owns (the explore
  // window its progress window), so one that refuses keeps its job and its
  // progress running; of them, those that close without asking (Recover's)
  // before those that may ask. The program's list of windows comes in no set
  // order.
  std::stable_partition(windows.begin(), windows.end(),
                        [](const QPointer<fw::Window>& window) { return isWorkWindow(window); });
  std::stable_partition(windows.begin(), windows.end(), [](const QPointer<fw::Window>& window) {
    return dynamic_cast<const PellmarUndeleteWindow*>(window.data()) != nullptr;
  });
  // An explore window that saves its results first goes on with the quit after.
  const auto goOnQuitting = [main = QPointer<Window1>(this)] {
    if (main) main->GoOnQuitting();
  };
  for (const QPointer<fw::Window>& window : windows) {
    if (!window || !window->isVisible()) continue;
    auto* explore = dynamic_cast<explore::PellmarWindow*>(window.data());
    if (!(explore ? explore->CloseForQuit(goOnQuitting) : window->close())) return false;
  }
  return true;
}

void Window1::Event_Close() {
  DriveArbiter.SetMode(fw::TimerMode::Off);
  Thread1.Kill();
  ExploreOpener.Kill();
  exploreOpenings_.clear();
  gDriveBuildDriveListClass1.Kill();
  QMetaObject::invokeMethod(
      qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

bool Window1::_FileClose_Action() {
  close();
  return false;
}

void Window1::Shell1_GotLine(const std::string&) { QApplication::beep(); }
