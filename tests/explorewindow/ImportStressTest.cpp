// Opening saved results as a user does, under load: a 100,000-file archive
// chosen in the real open dialog and imported several times over, while
// keys go to the results list, the program's device watcher ticks (it runs
// its commands through synchronous shells) and the import's messages are
// real modal dialogs, each answered once the watcher has ticked under it.
// Nothing may crash or hang.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "devices/DriveArbiter.h"
#include "devices/DriveState.h"
#include "formats/SalvageState.h"
#include "framework/Picture.h"
#include "explore/PellmarWindow.h"
#include "explore/ResultArchive.h"
#include "shared/ProgramState.h"
#include "tests/explorewindow/ExploreBundle.h"
#include "tests/explorewindow/ScannedPartition.h"
#include "tests/framework/TempFolder.h"
#include "tests/support/EventLoop.h"
#include "tests/privileged/Support.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TypedFileName.h"

namespace fs = std::filesystem;
using explore::PellmarWindow;

namespace {

constexpr int kFiles = 100000;
constexpr int kRounds = 3;
constexpr int kWatcherPeriodMs = 250;

class FreeSpaceRun : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    FakeSystem::BuildStandardMachine(system);
    system.exportEnvironment();
    // A file row chosen alone is previewed: the scanner runs through a sudo that asks nothing.
    gVarnholtGlobals1::gRootPass = std::string(gVarnholtGlobals1::kNoPasswordMarker);
    privileged_test::FakeSudo::instance().use("nopassword");
    fw::PictureStore::setFolder(QString(TOVRIN_BUNDLE_DIR) + "/Resources");
    UseExploreBundle(folder / "bundle");
    gDriveFunctions::gDrives = std::make_shared<gTypeValueArray>();
    auto record = std::make_shared<gTypeValueClass>(kDevice);
    record->SetProperty("Size", std::to_string(kDeviceBytes));
    record->SetProperty("Drive Title", "USB Stick");
    gDriveFunctions::gDrives->AddItem(record);
    PellmarFunctions::salvageformats.clear();
  }
  void TearDown() override {
    if (window) {
      window->Close();
      runEventsUntil([this] { return window.isNull(); });
    }
    gDriveFunctions::gDrives.reset();
    fw::PictureStore::setFolder({});
    TempFolder::TearDown();
  }

  FakeSystem system;
  QPointer<PellmarWindow> window;
};

// The user at the dialogs: the open dialog takes the archive; a message is
// answered with its default button once the device watcher has ticked while
// it was up (a message of the import is a modal loop inside its thread).
class User {
 public:
  explicit User(fs::path archive) : archive_(std::move(archive)) {}
  void watcherTicked() { ++ticks_; }
  // True while a dialog is up.
  bool answerDialogs() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
      AcceptTypedFileName(*files, QString::fromStdString(archive_.string()));
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      if (dialog != shown_) {
        shown_ = dialog;
        ticksWhenShown_ = ticks_;
      } else if (ticks_ > ticksWhenShown_) {
        QTest::keyClick(dialog, Qt::Key_Return);
      }
    }
    return modal != nullptr;
  }

 private:
  fs::path archive_;
  QPointer<QDialog> shown_;
  int ticks_ = 0, ticksWhenShown_ = 0;
};

TEST_F(FreeSpaceRun, ExploreOpensAHundredThousandFileArchiveWhileKeysArrive) {
  const fs::path archive = folder / "results.dat";
  {
    std::mt19937 random(7);
    const char* types[] = {"JPEG", "PNG", "PDF", "MP3"};
    std::ofstream out(archive, std::ios::binary);
    for (int i = 0; i < kFiles; ++i)
      out << explore::ArchiveRecords({"jpg", types[random() % 4], (random() % 3000000) * 512u,
                                      1000u + random() % 5000, "/dev/rdisk9"});
  }
  window = PellmarWindow::Open(kDevice);
  ASSERT_TRUE(window);

  // The main window's device watcher, ticking often.
  User user(archive);
  gVarnholtGlobals1::gApplication_IsFront = true;
  gDriveArbiter watcher;
  watcher.SetPeriod(kWatcherPeriodMs);
  watcher.Poll = [&] {
    watcher.SetPeriod(kWatcherPeriodMs);
    user.watcherTicked();
  };
  watcher.SetMode(fw::TimerMode::Multiple);
  // Keys into the list, and the dialogs answered.
  std::mt19937 random(11);
  const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Up,  Qt::Key_Right,    Qt::Key_Left,
                          Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown, Qt::Key_A};
  QTimer typing;
  QObject::connect(&typing, &QTimer::timeout, [&] {
    if (user.answerDialogs() || !window) return;
    const Qt::Key key = keys[random() % std::size(keys)];
    QTest::keyClick(window->ListBox1, key, key == Qt::Key_A ? Qt::ControlModifier : Qt::NoModifier);
  });
  typing.start(50);

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(window);
    window->OpenFile();  // the open dialog, answered by the timer
    ASSERT_TRUE(runEventsUntil(
        [&] {
          return window && window->RunningJob() == PellmarWindow::Job::None &&
                 !QApplication::activeModalWidget();
        },
        300000));
    ASSERT_TRUE(window);
    EXPECT_GT(window->store.size(), size_t{kFiles} * 9 / 10) << "the archive was imported";
  }
  typing.stop();
  watcher.SetMode(fw::TimerMode::Off);
}

}  // namespace
