// A device that goes away while Salvage or Recover reads it, as root: the
// tests' FUSE disk whose program is ended mid-run. The loop device stays
// listed, but what it reads is gone: the run ends at once and says the device
// was removed, with what was saved, instead of counting every block left as
// bad; the file it was in the middle of is kept, cut and named so.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "base/CutName.h"
#include "quickrecovery/RunTexts.h"
#include "shared/LanguageStrings.h"
#include "tests/quickrecovery/RunAsRoot.h"
#include "tests/support/FailingDisk.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;
namespace T = QuickRecoveryTexts;

namespace {

class DeviceRemoved : public QuickRecoveryRunAsRoot {
 protected:
  // Where the card's one partition starts on its disk.
  static constexpr uint64_t kPartitionAt = 1 << 20;

  // The FAT card (image_) as the one partition of a disk, as cards come:
  // the disk's image.
  fs::path partitionedCard() {
    const fs::path disk = work_ / "partitioned.img";
    RunCommand("truncate -s 17M '" + disk.string() + "' && echo 'start=2048, type=6' | sfdisk -q '" +
               disk.string() + "' && dd if='" + image_.string() + "' of='" + disk.string() +
               "' bs=1M seek=1 conv=notrunc status=none");
    return disk;
  }

  // The partition of the card that `disk` serves, through a loop device
  // of its own that lists partitions (not disk.loop()): its node.
  std::string cardPartitionNode(const FailingDisk& disk) {
    return attachLoop(disk.file(), true, true) + "p1";
  }

  // The same partition's device name, with a drive record.
  std::string cardPartition(const FailingDisk& disk) {
    return addDriveRecord(cardPartitionNode(disk));
  }
};

// A whole file (not under its cut name) in `folder` or below.
bool holdsAWholeFile(const fs::path& folder) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file(error) && it->path().filename().string().find(" (cut)") ==
                                          std::string::npos)
      return true;
  return false;
}

// Whether a file in `folder` or below is empty.
bool holdsAnEmptyFile(const fs::path& folder) {
  for (const auto& [path, bytes] : FilesByPath(folder))
    if (bytes.empty()) return true;
  return false;
}

// The byte where the first FAT of the FAT volume `image` starts, and its length.
FailingDisk::Stretch firstFat(const fs::path& image) {
  std::ifstream in(image, std::ios::binary);
  unsigned char boot[32] = {};
  in.read(reinterpret_cast<char*>(boot), sizeof boot);
  const uint64_t sector = boot[11] | boot[12] << 8, reserved = boot[14] | boot[15] << 8,
                 fatSectors = boot[22] | boot[23] << 8;
  return {reserved * sector, fatSectors * sector};
}

// A JPEG photo of random pixels; empty where Qt writes no JPEG.
std::string randomJpeg(int width, int height, unsigned seed) {
  QImage image(width, height, QImage::Format_RGB32);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, random() & 0xFFFFFF);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (!QImageWriter::supportedImageFormats().contains("jpeg") || !image.save(&buffer, "JPG", 100))
    return {};
  return buffer.data().toStdString();
}

// Holds a process where it is, unseen by its shell: a traced process's
// stop is its tracer's to see, where a stop by signal would be taken by the
// shell's job control for the command's end. It stops before it runs again
// in its own code: a read it waits in may end meanwhile, but what it does
// with the answer waits until Release.
class HeldProcess {
 public:
  explicit HeldProcess(pid_t pid)
      : pid_(pid),
        held_(::ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) == 0 &&
              ::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) == 0) {}
  ~HeldProcess() { Release(); }
  HeldProcess(const HeldProcess&) = delete;
  HeldProcess& operator=(const HeldProcess&) = delete;
  bool held() const { return held_; }
  // Waits until it has stopped.
  bool Stopped() {
    int status = 0;
    return held_ && ::waitpid(pid_, &status, __WALL) == pid_ && WIFSTOPPED(status);
  }
  void Release() {
    if (held_) ::ptrace(PTRACE_DETACH, pid_, nullptr, nullptr);
    held_ = false;
  }

 private:
  pid_t pid_;
  bool held_;
};

}  // namespace

TEST_F(DeviceRemoved, SalvageEndsAndSaysTheDeviceWentWithWhatWasSaved) {
  const std::string picture = RandomBmp(300, 200, 91);
  // Reads in the middle of the disk wait: the scan is under way there when the
  // disk goes. Not at a power of two: a content probe of the disk (any
  // program's that lists devices meanwhile) reads there, and a loop device
  // answers its reads in turn, so a probe held there would hold the scan too.
  FailingDisk disk(writeRaw({{1 << 16, picture}}), {}, work_, FailingDisk::Stretch{3 << 20, 4096});
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  const fs::path out = outputFolder();
  PellmarUndeleteWindow window(addDriveRecord(disk.loop()), L::kCaption_Salvage());
  startRun(window, out);
  ASSERT_NE(window.myprogress, nullptr);
  ASSERT_TRUE(runEventsUntil([&] { return holdsAWholeFile(out); }, 60000));

  disk.Vanish();
  ASSERT_TRUE(runEventsUntil([&] { return !window.myprogress; }, 30000))
      << "the run ends once the device has gone";
  EXPECT_FALSE(window.executing);
  ASSERT_FALSE(messages().empty());
  const std::string message = messages().back();
  EXPECT_EQ(message.rfind(T::kText_DeviceRemoved(), 0), 0u) << message;
  std::vector<fs::path> folders(fs::directory_iterator(out), {});
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_NE(message.find(T::kText_FilesSaved(1, folders[0].string())), std::string::npos)
      << "says what was saved: " << message;
  EXPECT_EQ(filesIn(folders[0]), (std::multiset<std::string>{picture}));
}

// Recover's device, a card's partition, goes while the block-map tool reads
// its first FAT: the run ends saying so (not that the free space could not
// be read), and no empty dated folder is left.
TEST_F(DeviceRemoved, RecoverEndsWhenTheDeviceGoesWhileItsFreeSpaceIsMapped) {
  const FailingDisk::Stretch fat = firstFat(image_);
  ASSERT_GT(fat.second, 4096u);
  // the FAT's last page
  FailingDisk disk(partitionedCard(), {}, work_,
                   FailingDisk::Stretch{kPartitionAt + fat.first + fat.second - 4096, 4096});
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  const fs::path out = outputFolder();
  const std::string partition = cardPartitionNode(disk);
  PellmarUndeleteWindow window(addDriveRecord(partition), L::kCaption_Undelete());
  startRun(window, out);
  // The block-map tool has the partition open; disk.loop() is no sign of it,
  // as only another program's probe opens that.
  ASSERT_TRUE(runEventsUntil(
      [&] { return disk.HoldsARead() && !ToolsUsing(partition, "Quorrel").empty(); }, 60000));

  disk.Vanish();
  ASSERT_TRUE(runEventsUntil([&] { return !window.myprogress; }, 30000))
      << "the run ends once the device has gone";
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back(), T::kText_DeviceRemoved() + "\r\r" + T::kText_NoFileSaved());
  EXPECT_TRUE(fs::is_empty(out)) << "no empty dated folder stays";
}

// Recover's device, a card's partition, goes in the middle of the scan of its
// free space, the deleted pictures written: they stay, and the run ends at
// once saying the device was removed, instead of counting the rest of the
// free space as bad.
TEST_F(DeviceRemoved, RecoverEndsWhenTheDeviceGoesInTheScanAndKeepsWhatWasWritten) {
  // in the free space far past the pictures, and not at a power of two (see above)
  FailingDisk disk(partitionedCard(), {}, work_, FailingDisk::Stretch{kPartitionAt + (9 << 20), 4096});
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  const fs::path out = outputFolder();
  PellmarUndeleteWindow window(cardPartition(disk), L::kCaption_Undelete());
  startRun(window, out);
  ASSERT_TRUE(runEventsUntil([&] { return disk.HoldsARead() && holdsAll(filesIn(out), deleted_); },
                             60000));

  disk.Vanish();
  ASSERT_TRUE(runEventsUntil([&] { return !window.myprogress; }, 30000))
      << "the run ends once the device has gone";
  ASSERT_FALSE(messages().empty());
  const std::string message = messages().back();
  EXPECT_EQ(message.rfind(T::kText_DeviceRemoved(), 0), 0u) << message;
  std::vector<fs::path> folders(fs::directory_iterator(out), {});
  ASSERT_EQ(folders.size(), 1u);
  const auto files = FilesByPath(folders[0]);
  EXPECT_NE(message.find(T::kText_FilesSaved(static_cast<int64_t>(files.size()),
                                             folders[0].string())),
            std::string::npos)
      << "says what was saved: " << message;
  EXPECT_TRUE(holdsAll(filesIn(folders[0]), deleted_)) << "what was written stays";
  EXPECT_FALSE(holdsAnEmptyFile(folders[0]));
}

// Salvage's device goes while the scanner is in the middle of a large
// picture: what it had read of the picture is kept under the picture's cut
// name, and the ending names it. A BMP says its length in its header and is
// being copied; a JPEG is being walked to its end when the device goes.
TEST_F(DeviceRemoved, SalvageKeepsTheFileItWasInTheMiddleOfCutAndNamedSo) {
  const struct {
    const char* what;
    std::string picture;
    uint64_t leastKept;  // bytes of it the scan had read before the held stretch
  } rows[] = {
      {"a BMP being copied", RandomBmp(1200, 1000, 93), 1 << 20},
      {"a JPEG being walked", randomJpeg(1500, 1200, 94), 256 << 10},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.picture.empty()) {
      ADD_FAILURE() << "no JPEG writer";
      continue;
    }
    ASSERT_GT(row.picture.size(), 5u << 19);
    const fs::path rowWork = work_ / row.what;
    fs::create_directories(rowWork);
    const uint64_t at = 1 << 20;
    std::ofstream(rowWork / "raw.img", std::ios::binary)
        << rawImage(8 << 20, {{at, row.picture}});
    FailingDisk disk(rowWork / "raw.img", {}, rowWork, FailingDisk::Stretch{at + (2 << 20), 4096});
    if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
    const fs::path out = rowWork / "out";
    fs::create_directory(out);
    seam_.asked.clear();
    PellmarUndeleteWindow window(addDriveRecord(disk.loop()), L::kCaption_Salvage());
    startRun(window, out);
    ASSERT_TRUE(
        runEventsUntil([&] { return disk.HoldsARead() && deviceInUse(disk.loop()); }, 60000));

    disk.Vanish();
    ASSERT_TRUE(runEventsUntil([&] { return !window.myprogress; }, 30000));
    ASSERT_FALSE(messages().empty());
    const std::string message = messages().back();
    EXPECT_EQ(message.rfind(T::kText_DeviceRemoved(), 0), 0u) << message;
    std::vector<fs::path> folders(fs::directory_iterator(out), {});
    ASSERT_EQ(folders.size(), 1u) << "the file stays";
    const auto files = FilesByPath(folders[0]);
    ASSERT_EQ(files.size(), 1u);
    const auto& [path, bytes] = *files.begin();
    EXPECT_TRUE(tovrin::IsCutName(path)) << path;
    EXPECT_GE(bytes.size(), row.leastKept);
    EXPECT_LT(bytes.size(), row.picture.size());
    EXPECT_TRUE(bytes == row.picture.substr(0, bytes.size())) << "what was kept is the picture's";
    EXPECT_NE(message.find(path), std::string::npos) << "the ending names it: " << message;
  }
}

// Salvage's scanner waits in a read of a disk whose file system's program
// then ends; before the scanner reads again, another program looks the
// disk's file up, as a device list does, and the loop device shows its file
// as deleted. The run ends saying the device was removed within 2 s of the
// scanner going on, instead of the scanner reading the rest of the disk as
// unreadable sectors. The scanner is held over the disk's end and the
// lookup, so that the one interval that must be short, from its going on
// to the window's word, is the one timed.
TEST_F(DeviceRemoved, SalvageSaysSoWithinTwoSecondsOfTheScannerReadingAgain) {
  FailingDisk disk(writeRaw({{1 << 16, RandomBmp(300, 200, 95)}}), {}, work_,
                   FailingDisk::Stretch{3 << 20, 4096});
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  const fs::path out = outputFolder();
  PellmarUndeleteWindow window(addDriveRecord(disk.loop()), L::kCaption_Salvage());
  startRun(window, out);
  ASSERT_TRUE(runEventsUntil(
      [&] { return disk.HoldsARead() && !ToolsUsing(disk.loop(), "Mennick").empty(); }, 60000));
  const std::vector<pid_t> scanner = ToolsUsing(disk.loop(), "Mennick");
  ASSERT_EQ(scanner.size(), 1u);

  HeldProcess held(scanner[0]);
  ASSERT_TRUE(held.held());
  disk.Vanish();
  ASSERT_TRUE(held.Stopped());
  // A lookup that finds the file system gone drops the file's name: the
  // loop device then shows it as deleted (once the name's validity has run
  // out, within about a second).
  const fs::path shown =
      fs::path("/sys/block") / fs::path(disk.loop()).filename() / "loop" / "backing_file";
  for (int tries = 0; tries < 1000 && ReadWholeFile(shown).find(" (deleted)") == std::string::npos;
       ++tries) {
    struct stat file {};
    ASSERT_NE(::stat(disk.file().c_str(), &file), 0) << "the disk's file is still there";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto goesOn = std::chrono::steady_clock::now();
  held.Release();
  ASSERT_TRUE(runEventsUntil([&] { return !window.myprogress; }, 120000));
  const std::chrono::duration<double> toTheWord = std::chrono::steady_clock::now() - goesOn;
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back().rfind(T::kText_DeviceRemoved(), 0), 0u) << messages().back();
  EXPECT_LT(toTheWord.count(), 2.0);
}
