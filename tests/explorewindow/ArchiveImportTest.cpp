// Importing a result archive through the explore window: a long stretch of
// records it skips keeps the window live and Stop is heard, a FIFO is
// refused at once, files in descending order go in, and an archive lists its
// files only on the device it was made from and names it however the device
// has fared since the window opened (real loop devices, as root).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/DriveState.h"
#include "devices/DriveTexts.h"
#include "formats/SalvageState.h"
#include "framework/DialogSeam.h"
#include "framework/Picture.h"
#include "platform/BlockDevices.h"
#include "explore/PellmarWindow.h"
#include "explore/ResultArchive.h"
#include "tests/explorewindow/ExploreBundle.h"
#include "tests/framework/TempFolder.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/RootRun.h"

namespace fs = std::filesystem;
using explore::FoundFile;
using explore::PellmarWindow;
using Job = PellmarWindow::Job;

namespace {

constexpr const char* kFakeDevice = "disk5s2";
constexpr uint64_t kFakeDeviceBytes = 3667968ull * 512;
constexpr uint64_t kArchivedCardBytes = 8u << 20;

class ArchiveImport : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    fw::PictureStore::setFolder(QString(TOVRIN_BUNDLE_DIR) + "/Resources");
    gDriveFunctions::gDrives = std::make_shared<gTypeValueArray>();
    PellmarFunctions::salvageformats.clear();
    seam = std::make_unique<fw::DialogSeam>();
  }
  void TearDown() override {
    for (QPointer<PellmarWindow>& window : windows) {
      if (!window) continue;
      window->Close();
      runEventsUntil([&] { return window.isNull(); });
    }
    seam.reset();
    gDriveFunctions::gDrives.reset();
    fw::PictureStore::setFolder({});
    for (const std::string& loop : loops) RunCommand("losetup -d " + loop);
    TempFolder::TearDown();
  }

  // The made-up machine of the other explore-window tests, its partition disk5s2.
  void useMadeUpMachine() {
    FakeSystem::BuildStandardMachine(system);
    system.exportEnvironment();
    UseExploreBundle(folder / "bundle");
    addRecord(kFakeDevice, kFakeDeviceBytes);
  }
  // This machine's own devices: loop devices this test attaches.
  bool useRealMachine() {
    if (geteuid() != 0) return false;
    if (RunCommand("command -v losetup mkfs.vfat | wc -l") != "2\n") return false;
    for (const char* name :
         {"TOVRIN_SYSFS_ROOT", "TOVRIN_DEV_ROOT", "TOVRIN_MOUNTINFO", "TOVRIN_UDEV_DB"})
      unsetenv(name);
    UseExploreBundle(folder / "bundle");
    return true;
  }
  // A FAT card of kArchivedCardBytes with its own volume id.
  fs::path makeCard(const std::string& name, const std::string& volumeId) {
    const fs::path image = folder / name;
    RunCommand("mkfs.vfat -C -i " + volumeId + " '" + image.string() + "' " +
               std::to_string(kArchivedCardBytes / 1024));
    EXPECT_EQ(fs::file_size(image), kArchivedCardBytes);
    return image;
  }
  // Attaches the image read-only (at `node` when given); the device's program name.
  std::string attach(const fs::path& image, const std::string& node = "") {
    std::string loop = RunCommand("losetup -r --show " + (node.empty() ? "-f" : node) + " '" +
                                  image.string() + "'");
    while (!loop.empty() && loop.back() == '\n') loop.pop_back();
    if (!node.empty() && loop.empty()) loop = node;  // older losetup prints nothing here
    if (loop.rfind("/dev/loop", 0) != 0) return {};
    loops.push_back(loop);
    const std::optional<platform::BlockDevice> device =
        platform::FindByKernelName(platform::SystemPaths{}, loop.substr(5));
    if (!device) return {};
    addRecord(device->bsdName, device->sizeBytes);
    return device->bsdName;
  }
  void detach(const std::string& loop) {
    RunCommand("losetup -d " + loop);
    loops.erase(std::remove(loops.begin(), loops.end(), loop), loops.end());
  }

  static void addRecord(const std::string& name, uint64_t size) {
    auto record = std::make_shared<gTypeValueClass>(name);
    record->SetProperty("Size", std::to_string(size));
    record->SetProperty("Drive Title", "Card Reader");
    gDriveFunctions::gDrives->AddItem(record);
  }
  PellmarWindow& open(const std::string& device) {
    windows.emplace_back(PellmarWindow::Open(device));
    EXPECT_TRUE(windows.back());
    return *windows.back();
  }
  bool waitForIdle(PellmarWindow& w) {
    return runEventsUntil([&] { return w.RunningJob() == Job::None; }, 120000);
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& asked : seam->asked)
      if (asked.kind == fw::DialogKind::Message) texts.push_back(asked.text);
    return texts;
  }
  void import(PellmarWindow& w, const fs::path& archive) {
    seam->asked.clear();
    seam->Queue(fw::DialogKind::OpenFile, archive.string());
    w.OpenFile();
    ASSERT_TRUE(waitForIdle(w));
  }
  // Saves the window's results into `archive`; the device the archive names.
  std::optional<explore::ArchiveDevice> saveInto(PellmarWindow& w, const fs::path& archive) {
    seam->Queue(fw::DialogKind::SaveAs, archive.string());
    w.SaveResults();
    EXPECT_TRUE(waitForIdle(w));
    return explore::ArchiveReader(archive).Device();
  }
  fs::path writeArchive(const std::string& bytes, const std::string& name) {
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string records(const std::vector<FoundFile>& files) {
    std::string bytes;
    for (const FoundFile& file : files) bytes += explore::ArchiveRecords(file);
    return bytes;
  }
  // The import's own progress window, while it is shown.
  static explore::ProgressWindow* importProgress() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* progress = dynamic_cast<explore::ProgressWindow*>(widget);
          progress && progress->isVisible())
        return progress;
    return nullptr;
  }

  FakeSystem system;
  std::unique_ptr<fw::DialogSeam> seam;
  std::vector<QPointer<PellmarWindow>> windows;
  std::vector<std::string> loops;
};

// The time this thread has run.
std::chrono::nanoseconds threadTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(ArchiveImport, RecordsSkippedForManyMiBKeepTheWindowLiveAndStopIsHeard) {
  useMadeUpMachine();
  PellmarWindow& w = open(kFakeDevice);
  // One file, 64 MiB of zeros (records with empty keys, skipped), one more file.
  const fs::path archive =
      writeArchive(records({{"jpg", "JPEG", 4096, 100, ""}}) + std::string(64u << 20, '\0') +
                       records({{"png", "PNG", 8192, 100, ""}}),
                   "zeros.dat");

  // Stop, pressed as soon as the import shows its progress: heard within a block.
  seam->Queue(fw::DialogKind::OpenFile, archive.string());
  w.OpenFile();
  ASSERT_TRUE(runEventsUntil([] { return importProgress() != nullptr; }));
  importProgress()->stopButton()->click();
  ASSERT_TRUE(waitForIdle(w));
  EXPECT_EQ(w.store.size(), 1u) << "the file before the zeros, none after";
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back().rfind("The import was stopped.", 0), 0u) << messages().back();

  // The whole archive, with the event loop's turns measured while it is read
  // (the progress window's pictures were loaded by the first import). The
  // time between turns is this thread's own time, which the import spends and
  // a busy machine's other processes do not. A reading that never yields
  // holds the loop for the whole archive (over a second); a quarter of a
  // second leaves room for a sanitized build on a loaded machine.
  std::optional<std::chrono::nanoseconds> lastTurn;
  std::chrono::nanoseconds longestWait{0};
  QTimer turns;
  QObject::connect(&turns, &QTimer::timeout, [&] {
    const std::chrono::nanoseconds now = threadTime();
    if (w.RunningJob() == Job::Import && lastTurn)
      longestWait = std::max(longestWait, now - *lastTurn);
    lastTurn = now;
  });
  turns.start(5);
  import(w, archive);
  turns.stop();
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longestWait).count(), 250)
      << "milliseconds of work without a turn of the event loop";
  EXPECT_EQ(w.store.size(), 2u);
  ASSERT_FALSE(messages().empty());
  EXPECT_TRUE(contains(messages().back(), "2 found files were read")) << messages().back();
}

TEST_F(ArchiveImport, AFifoIsRefusedAtOnce) {
  useMadeUpMachine();
  PellmarWindow& w = open(kFakeDevice);
  w.Process_FoundFile({"jpg", "JPEG", 4096, 100, ""});
  const fs::path fifo = folder / "results.dat";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  import(w, fifo);
  EXPECT_EQ(w.store.size(), 1u) << "the results stay";
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_TRUE(contains(messages()[0], "it is not a regular file")) << messages()[0];
}

TEST_F(ArchiveImport, AHundredThousandFilesInDescendingOrderGoInSorted) {
  useMadeUpMachine();
  PellmarWindow& w = open(kFakeDevice);
  constexpr uint64_t kFiles = 100000;
  std::vector<FoundFile> files;
  for (uint64_t i = kFiles; i > 0; --i)
    files.push_back({"jpg", i % 2 ? "JPEG" : "PNG", i * 512, 512, ""});
  files.push_back({"jpg", "JPEG", 512, 512, ""});  // the same file once more
  import(w, writeArchive(records(files), "descending.dat"));
  ASSERT_EQ(w.store.size(), kFiles);
  for (size_t index = 1; index < w.store.size(); ++index)
    EXPECT_LE(w.store.StartAt(index - 1), w.store.StartAt(index));
  EXPECT_EQ(w.store.StartAt(0), 512u);
  ASSERT_FALSE(messages().empty());
  EXPECT_TRUE(contains(messages().back(), "1 left out as duplicates")) << messages().back();
  // A range row of the list leads to its files in store order.
  w.ListBox1->SetExpanded(0, true);
  ASSERT_GT(w.ListBox1->ListCount(), 2);
  const std::vector<size_t> range = w.results.FilesOfRow(2);  // PNG (even starts) 101-200
  ASSERT_EQ(range.size(), 100u);
  EXPECT_EQ(w.store.StartAt(range.front()), 202u * 512);
  EXPECT_TRUE(std::is_sorted(range.begin(), range.end()));
}

// The archive names the device it was made from; an import lists its files
// on that device only, and says so for an archive that does not name one.
TEST_F(ArchiveImport, ListsItsFilesOnlyOnTheDeviceItWasMadeFrom) {
  if (!useRealMachine()) GTEST_SKIP() << "needs root, losetup and mkfs.vfat";
  const fs::path cardA = makeCard("a.img", "1A2B3C4D");
  const fs::path cardB = makeCard("b.img", "5E6F7A8B");
  const std::string deviceA = attach(cardA);
  ASSERT_FALSE(deviceA.empty());
  const std::string nodeA = loops.back();

  // Results saved from card A.
  PellmarWindow& fromA = open(deviceA);
  fromA.Process_FoundFile({"jpg", "JPEG", 4096, 100, ""});
  const fs::path archive = folder / "card.dat";
  const std::optional<explore::ArchiveDevice> recorded = saveInto(fromA, archive);
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->size, kArchivedCardBytes);
  EXPECT_EQ(recorded->identity, "uuid:1A2B-3C4D");
  const fs::path older = writeArchive(records({{"jpg", "JPEG", 4096, 100, ""}}), "older.dat");

  const std::string deviceB = attach(cardB);
  ASSERT_FALSE(deviceB.empty());
  struct Case {
    const char* what;
    std::string device;
    fs::path archive;
    size_t files;
    const char* firstMessage;  // the warning or the refusal; nothing when imported straight
  } cases[] = {
      {"the same device", deviceA, archive, 1, nullptr},
      {"another device of the same size", deviceB, archive, 0, "not from this window's device"},
      {"an archive without the device record", deviceA, older, 1,
       "does not say which device it was made from"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    PellmarWindow& w = open(test.device);
    import(w, test.archive);
    EXPECT_EQ(w.store.size(), test.files) << "nothing is listed on a device it was not made from";
    ASSERT_FALSE(messages().empty());
    if (test.firstMessage) {
      EXPECT_TRUE(contains(messages()[0], test.firstMessage)) << messages()[0];
      if (test.files == 0) {
        // By what the user knows them by: the program's own names stay inside.
        EXPECT_TRUE(contains(messages()[0], "Card Reader (8.0 MB, uuid 1A2B-3C4D)"))
            << "names the device it was made from by its name, size and identity: "
            << messages()[0];
        EXPECT_TRUE(contains(messages()[0], gDriveFunctions::DeviceWords(test.device)))
            << "names this window's device: " << messages()[0];
        EXPECT_FALSE(contains(messages()[0], deviceA) || contains(messages()[0], test.device))
            << messages()[0];
        EXPECT_EQ(messages().size(), 1u);
      }
    } else {
      EXPECT_EQ(messages().size(), 1u) << messages()[0];
      EXPECT_TRUE(contains(messages()[0], "1 found files were read")) << messages()[0];
    }
  }

  // Card A's node, detached and holding card B: another disk under the same node.
  for (QPointer<PellmarWindow>& window : windows)
    if (window) window->Close();
  runEventsUntil([&] {
    return std::all_of(windows.begin(), windows.end(), [](const auto& w) { return w.isNull(); });
  });
  detach(nodeA);
  const std::string renumbered = attach(cardB, nodeA);
  if (renumbered.empty()) GTEST_SKIP() << nodeA << " was taken by another test meanwhile";
  EXPECT_NE(renumbered, deviceA);
  PellmarWindow& again = open(renumbered);
  import(again, archive);
  EXPECT_EQ(again.store.size(), 0u);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_TRUE(contains(messages()[0], "not from this window's device")) << messages()[0];
}

// The device is known as the window opens: results saved once it has gone
// (or while it does not answer, a scan's read still waiting on it) still
// name it, and the save reads nothing of it.
TEST_F(ArchiveImport, ResultsSavedAfterTheDeviceWentStillNameIt) {
  if (!useRealMachine()) GTEST_SKIP() << "needs root, losetup and mkfs.vfat";
  const std::string device = attach(makeCard("a.img", "1A2B3C4D"));
  ASSERT_FALSE(device.empty());
  PellmarWindow& w = open(device);
  w.Process_FoundFile({"jpg", "JPEG", 4096, 100, ""});
  detach(loops.back());
  const std::optional<explore::ArchiveDevice> recorded = saveInto(w, folder / "card.dat");
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->size, kArchivedCardBytes);
  EXPECT_EQ(recorded->identity, "uuid:1A2B-3C4D");
}

}  // namespace
