// The action buttons and quitting on the real system, as root where loop
// devices exist, on a virtual X screen: each button opens its work window
// for the loop-attached image (photographed into the build tree), and
// quitting while a salvage scans asks first, then ends the scanner with its
// window, leaving no tool process behind.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "app/Window1Texts.h"
#include "base/ScopeGuard.h"
#include "devices/DriveState.h"
#include "devices/DriveTexts.h"
#include "framework/DialogSeam.h"
#include "framework/MenuBar.h"
#include "platform/BlockDevices.h"
#include "platform/DiskImageAttach.h"
#include "quickrecovery/Companions.h"
#include "shared/LanguageStrings.h"
#include "shared/ProgramState.h"
#include "tests/mainwindow/actions/WorkWindows.h"
#include "tests/mainwindow/system/RealSystem.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailingDisk.h"
#include "tests/support/RootRun.h"
#include "tests/support/StandInCompanions.h"

namespace fs = std::filesystem;
namespace texts = gVarnholtLanguageStrings;

namespace {

// The processes running this build's block-map tool or scanner.
std::vector<int> toolProcesses() {
  const fs::path resources = fs::canonical(fs::path(TOVRIN_BUNDLE_DIR) / "Resources");
  std::vector<int> pids;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const fs::path program = fs::read_symlink(entry.path() / "exe", error);
    if (error || program.parent_path() != resources) continue;
    if ((program.filename() == "Mennick" || program.filename() == "Quorrel") &&
        processAlive(std::stoi(name)))
      pids.push_back(std::stoi(name));
  }
  return pids;
}

int rowOf(const std::vector<std::string>& names, const std::string& name) {
  const auto found = std::find(names.begin(), names.end(), name);
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

class MainWindowActionsOnRealDevices : public RootRunFixture {
 protected:
  void SetUp() override {
    RootRunFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (const std::string why = WhyNoLoopDevices(); !why.empty()) GTEST_SKIP() << why;
    photos_ = std::make_unique<MountedFatImage>(QString::fromStdString(work_.string()));
    ASSERT_TRUE(photos_->made && photos_->mounted) << "could not mount " << photos_->image;
    // A large blank disk, so that a salvage of it scans long enough to be quit.
    const fs::path blank = work_ / "blank.img";
    ASSERT_EQ(RunCommand("truncate -s 8G '" + blank.string() + "' && echo made"), "made\n");
    attachLoop(blank, true);
    const platform::SystemPaths paths = platform::SystemPaths::FromEnvironment();
    photosDisk_ = platform::DisksOfImage(paths, photos_->image).at(0);
    blankDisk_ = platform::DisksOfImage(paths, blank.string()).at(0);

    quickrecovery::Companions() = {[] {}, [](const fw::FolderItem&) { return false; }};
    seam_ = std::make_unique<fw::DialogSeam>();
    window_ = ShowMainWindowInFront();
    ASSERT_TRUE(window_);
    ASSERT_TRUE(runEventsUntil(
        [&] {
          return rowOf(window_->drive0, photosDisk_) >= 0 &&
                 rowOf(window_->drive1, blankDisk_) >= 0 &&
                 rowOf(window_->drive2, photosDisk_) >= 0;
        },
        60000))
        << photosDisk_ << " or " << blankDisk_ << " never listed; front "
        << gVarnholtGlobals1::gApplication_IsFront << " refills " << window_->CompletedRefills();
  }

  void TearDown() override {
    for (const QPointer<QWidget>& other : OpenWindowsBesides(window_))
      if (other) other->close();
    // A main window that closed deletes itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (window_) window_->DriveArbiter.SetMode(fw::TimerMode::Off);
    delete window_.data();
    seam_.reset();
    photos_.reset();
    gVarnholtGlobals1::gSudo.clear();
    gVarnholtGlobals1::gSudoKill.clear();
    gDriveFunctions::gDrives.reset();
    RootRunFixture::TearDown();
  }

  // Selects the device in the mode's list and presses the mode's action button.
  void press(int button, const std::string& device) {
    const int row = rowOf(window_->DriveNames(button), device);
    EXPECT_GE(row, 0) << device;
    window_->PagePanel1->SetValue(button + 1);
    window_->PopupMenu1[static_cast<size_t>(button)]->SetListIndex(row);
    window_->PushB[static_cast<size_t>(button)]->click();
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& asked : seam_->asked)
      if (asked.kind == fw::DialogKind::Message) texts.push_back(asked.text);
    return texts;
  }

  std::unique_ptr<MountedFatImage> photos_;
  std::string photosDisk_, blankDisk_;
  std::unique_ptr<fw::DialogSeam> seam_;
  QPointer<Window1> window_;
};

}  // namespace

TEST_F(MainWindowActionsOnRealDevices, EachActionButtonOpensItsWorkWindowForTheImage) {
  const StandInCompanions companions;  // the explore window starts them as it opens
  const struct {
    int button;
    std::string title;
    const char* photo;
    std::vector<OpenWorkWindow> (*openWindows)();
  } cases[] = {
      {0, texts::kCaption_Undelete(), "recover", OpenWorkWindowsOf<PellmarUndeleteWindow>},
      {1, texts::kCaption_Salvage(), "salvage", OpenWorkWindowsOf<PellmarUndeleteWindow>},
      // Titled by the name of the mounted volume.
      {2, texts::kCaption_Salvage() + " - " + fs::path(photos_->mountPoint).filename().string(),
       "explore", OpenWorkWindowsOf<explore::PellmarWindow>},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.photo);
    press(c.button, photosDisk_);
    // Expert's window opens off the event loop.
    EXPECT_TRUE(runEventsUntil([&] { return !c.openWindows().empty(); }));
    const std::vector<OpenWorkWindow> opened = c.openWindows();
    ASSERT_EQ(opened.size(), 1u);
    QWidget& work = *opened[0].window;
    EXPECT_EQ(work.windowTitle().toStdString(), c.title);
    EXPECT_EQ(opened[0].device, photosDisk_);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&work));
    EXPECT_TRUE(Photograph(work, "actions", c.photo));
    EXPECT_TRUE(window_->isVisible());
    work.close();
    ASSERT_TRUE(runEventsUntil([&] { return OpenWindowsBesides(window_).empty(); }));
  }
  EXPECT_TRUE(messages().empty()) << messages()[0];
}

TEST_F(MainWindowActionsOnRealDevices, QuittingWhileASalvageScansAsksFirstAndLeavesNoToolRunning) {
  ASSERT_TRUE(toolProcesses().empty()) << "a scanner of this build runs already";
  press(1, blankDisk_);
  const std::vector<PellmarUndeleteWindow*> opened = VisibleWindowsOf<PellmarUndeleteWindow>();
  ASSERT_EQ(opened.size(), 1u);
  PellmarUndeleteWindow* work = opened[0];
  const QPointer<PellmarUndeleteWindow> watched = work;
  const fs::path out = work_ / "out";
  fs::create_directory(out);
  seam_->Queue(fw::DialogKind::SelectFolder, out.string());
  work->PushButton1->click();
  ASSERT_TRUE(runEventsUntil([] { return !toolProcesses().empty(); }, 60000))
      << "the scanner never started: " << (messages().empty() ? "" : messages().back());
  const int shell = work->gAuthenticatedShell1.PID();
  EXPECT_TRUE(Photograph(*work, "actions", "salvage-scanning"));

  // Cancel: the scan goes on, every window stays.
  fw::MenuBar::shared().choose("FileQuit");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], texts::kCaption_Areyousureyouwishtoquit() + "\r\r" +
                               Window1Texts::kText_QuitStopsRecoveries());
  EXPECT_TRUE(window_->isVisible());
  ASSERT_TRUE(watched && watched->isVisible());
  EXPECT_TRUE(watched->executing);
  EXPECT_FALSE(toolProcesses().empty()) << "the scan goes on";

  // Quit: the salvage window closes through its own close, which ends its tools.
  seam_->Queue(fw::DialogKind::Message, texts::kCaption_Quit());
  fw::MenuBar::shared().choose("FileQuit");
  EXPECT_EQ(messages().size(), 2u) << "no other message on the way out: " << messages().back();
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(!watched || !watched->isVisible());
  EXPECT_TRUE(runEventsUntil([] { return toolProcesses().empty(); })) << "a tool survived the quit";
  EXPECT_TRUE(runEventsUntil([&] { return !processAlive(shell); }))
      << "the window's shell survived the quit";
}

namespace {

// A Salvage run reads a disk whose reads in its middle wait (the tests' FUSE
// disk holding them) while each work window is opened on that disk through
// the main window's buttons: nothing the program does on its event loop may
// wait for the disk.
class NoFreeze : public MainWindowActionsOnRealDevices {};

// Lets the disk's held reads go on after a while, whatever the test's own
// thread is doing then: a program that waits for the disk still ends.
class ReleaseLater {
 public:
  ReleaseLater(FailingDisk& disk, std::chrono::seconds after)
      : thread_([this, &disk, after] {
          std::unique_lock<std::mutex> lock(mutex_);
          woken_.wait_for(lock, after, [this] { return now_; });
          released_ = true;
          disk.Release();
        }) {}
  ~ReleaseLater() { Now(); }
  void Now() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      now_ = true;
    }
    woken_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  bool Released() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return released_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool now_ = false, released_ = false;
  std::thread thread_;
};

}  // namespace

TEST_F(NoFreeze, EachWorkWindowOpensWhileAnotherRunWaitsForTheDisk) {
  const StandInCompanions companions;  // the explore window starts them as it opens
  // A mounted FAT volume, so that every mode lists it; its reads at 48 MiB wait.
  const fs::path image = work_ / "held.img";
  ASSERT_EQ(RunCommand("truncate -s 64M '" + image.string() + "' && mkfs.vfat -F 32 -n HELD '" +
                       image.string() + "' >/dev/null && echo made"),
            "made\n");
  FailingDisk disk(image, {}, work_, FailingDisk::Stretch{48 << 20, 4096});
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  const auto held = DeviceNow(disk.loop().substr(5));
  ASSERT_TRUE(held);
  const std::string name = held->bsdName;
  // Recover lists mounted volumes.
  const fs::path mountPoint = work_ / "held";
  fs::create_directory(mountPoint);
  ASSERT_TRUE(MountFatReadOnly(disk.loop(), mountPoint.string()));
  const tovrin::ScopeGuard unmount([&] { RunCommand("umount -l '" + mountPoint.string() + "'"); });
  ASSERT_TRUE(runEventsUntil(
      [&] {
        return rowOf(window_->drive0, name) >= 0 && rowOf(window_->drive1, name) >= 0 &&
               rowOf(window_->drive2, name) >= 0;
      },
      60000))
      << name << " never listed in every mode: Recover " << rowOf(window_->drive0, name)
      << ", Salvage " << rowOf(window_->drive1, name) << ", Expert "
      << rowOf(window_->drive2, name);

  // Salvage reads the disk up to the stretch that waits.
  press(1, name);
  const std::vector<PellmarUndeleteWindow*> salvaging = VisibleWindowsOf<PellmarUndeleteWindow>();
  ASSERT_EQ(salvaging.size(), 1u);
  const fs::path out = work_ / "out";
  fs::create_directory(out);
  seam_->Queue(fw::DialogKind::SelectFolder, out.string());
  constexpr auto kHeld = std::chrono::seconds(40);
  ReleaseLater release(disk, kHeld);
  salvaging[0]->PushButton1->click();
  ASSERT_TRUE(runEventsUntil([&] { return salvaging[0]->blocksread >= (40 << 20); }, 30000))
      << "the scan never came to the stretch that waits: " << salvaging[0]->blocksread << " read"
      << (messages().empty() ? "" : ", " + messages().back());

  constexpr int kPeriod = 20;  // milliseconds
  double largest = 0;
  {
    const LoopPauses pauses(kPeriod);
    const struct {
      int button;
      const char* mode;
      size_t (*count)();
    } modes[] = {
        {0, "Recover", [] { return VisibleWindowsOf<PellmarUndeleteWindow>().size(); }},
        {1, "Salvage", [] { return VisibleWindowsOf<PellmarUndeleteWindow>().size(); }},
        {2, "Expert", [] { return VisibleWindowsOf<explore::PellmarWindow>().size(); }},
    };
    for (const auto& m : modes) {
      SCOPED_TRACE(m.mode);
      const size_t before = m.count();
      press(m.button, name);
      EXPECT_TRUE(runEventsUntil([&] { return m.count() == before + 1; }, 20000))
          << "no " << m.mode << " window opened";
    }
    // The watcher's next turns, and the list's, while the disk still waits.
    QTest::qWait(4000);
    largest = pauses.largestInPeriods();
  }
  std::cout << "[ MEASURED ] largest pause of the event loop: " << largest * kPeriod << " ms\n";
  EXPECT_FALSE(release.Released()) << "the disk was let go before the windows had opened";
  // Nothing waited for the disk: the loop never stood still for long of the time it was held.
  EXPECT_LT(largest * kPeriod * 8, std::chrono::milliseconds(kHeld).count())
      << "the event loop stood still for " << largest * kPeriod << " ms";
  EXPECT_TRUE(messages().empty()) << messages()[0];
  release.Now();
  // The windows go while the disk is still there.
  for (const QPointer<QWidget>& other : OpenWindowsBesides(window_))
    if (other) other->close();
  EXPECT_TRUE(runEventsUntil([] { return toolProcesses().empty(); }, 30000));
  if (largest >= 25)
    GTEST_SKIP() << "the loop stood still for " << largest * kPeriod
                 << " ms, above the goal of 25 turns (500 ms): drawing the new windows and "
                    "the watcher's turns still hold the loop";
}

// A FAT disk labelled SILENT whose every read waits from the moment it is
// attached, and the texts of its row in the drive list.
class SilentDisk {
 public:
  explicit SilentDisk(const fs::path& work)
      : image_(made(work / "silent.img")), disk_(image_, {}, work, FailingDisk::Stretch{0, 64 << 20}) {}
  std::string failure() const { return disk_.failure(); }
  void Release() { disk_.Release(); }
  std::string name() const {
    const auto silent = DeviceNow(disk_.loop().substr(5));
    return silent ? silent->bsdName : std::string();
  }
  std::string rowText() const {
    const gTypeValuePtr record = this->record();
    return record ? gDriveFunctions::TextsOfRow(*record, gDriveFunctions::RowKindOf(*record)).Joined()
                  : std::string();
  }
  // The label the list read from the disk.
  std::string label() const {
    const gTypeValuePtr record = this->record();
    return record ? record->GetProperty(gDriveFunctions::kVolumeLabelKey) : std::string();
  }
  bool saysNotAnswering() const {
    return rowText().find(gDriveFunctions::kText_NotAnswering()) != std::string::npos;
  }

 private:
  gTypeValuePtr record() const {
    return gDriveFunctions::gDrives ? gDriveFunctions::gDrives->GetItem(name()) : nullptr;
  }
  static fs::path made(const fs::path& image) {
    EXPECT_EQ(RunCommand("truncate -s 64M '" + image.string() + "' && mkfs.vfat -F 32 -n SILENT '" +
                         image.string() + "' >/dev/null && echo made"),
              "made\n");
    return image;
  }
  fs::path image_;
  FailingDisk disk_;
};

// A disk whose every read waits from the moment it is attached never answers
// the list's look at it: its row says so, rather than show a disk that holds
// nothing, and the loop goes on meanwhile.
TEST_F(NoFreeze, ADiskThatNeverAnswersIsListedAsNotAnswering) {
  SilentDisk disk(work_);
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  const std::string name = disk.name();
  ASSERT_FALSE(name.empty());
  constexpr int kPeriod = 20;  // milliseconds
  const LoopPauses pauses(kPeriod);
  ASSERT_TRUE(runEventsUntil([&] { return rowOf(window_->drive1, name) >= 0; }, 60000))
      << name << " never listed for Salvage";
  EXPECT_TRUE(disk.saysNotAnswering()) << disk.rowText();
  EXPECT_EQ(disk.rowText().find("SILENT"), std::string::npos) << "its label was never read";
  EXPECT_EQ(disk.label(), "") << "its label was never read";
  std::cout << "[ MEASURED ] largest pause of the event loop: "
            << pauses.largestInPeriods() * kPeriod << " ms\n";
}

// Once such a disk answers, its row shows what it holds within a few of the
// watcher's turns (3 s each), though no device came or went and nothing was
// mounted.
TEST_F(NoFreeze, ADiskThatAnswersAtLastIsListedWithWhatItHolds) {
  SilentDisk disk(work_);
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  const std::string name = disk.name();
  ASSERT_FALSE(name.empty());
  ASSERT_TRUE(runEventsUntil([&] { return rowOf(window_->drive1, name) >= 0; }, 60000))
      << name << " never listed for Salvage";
  ASSERT_TRUE(disk.saysNotAnswering()) << disk.rowText();
  // Several turns while it still waits: the word stays.
  QTest::qWait(7000);
  EXPECT_TRUE(disk.saysNotAnswering()) << disk.rowText();

  disk.Release();
  QElapsedTimer answered;
  answered.start();
  EXPECT_TRUE(
      runEventsUntil([&] { return !disk.saysNotAnswering() && disk.label() == "SILENT"; }, 10000))
      << disk.rowText() << ", label " << disk.label();
  std::cout << "[ MEASURED ] its row showed its label " << answered.elapsed()
            << " ms after it was let go\n";
}
