// Real runs as root: a FAT image with picture files, some deleted, attached
// read-only to a loop device, scanned by the real block-map tool and scanner
// through the window's own pty shell and sudo. Skipped when not root.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <QTest>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "base/CutName.h"
#include "devices/DriveRecord.h"
#include "devices/DriveState.h"
#include "formats/SalvageState.h"
#include "framework/Buttons.h"
#include "framework/DialogSeam.h"
#include "platform/BlockDevices.h"
#include "platform/ProcessRunner.h"
#include "quickrecovery/Companions.h"
#include "quickrecovery/PellmarUndeleteWindow.h"
#include "quickrecovery/RunTexts.h"
#include "toolruns/EndingNotes.h"
#include "shared/FileSystemHelpers.h"
#include "shared/Globals.h"
#include "shared/LanguageStrings.h"
#include "shared/StringHelpers.h"
#include "shared/ProgramState.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailingDisk.h"
#include "tests/quickrecovery/RunAsRoot.h"
#include "tests/support/RootRun.h"
#include "tests/support/SamplePictures.h"
#include "tests/support/WholeFile.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;

namespace {

// Copies from a failing disk in the Salvage mode: what is kept, how it is
// named and counted.
class PartialCopiesSalvageMode : public QuickRecoveryRunAsRoot {};

}  // namespace

TEST_F(QuickRecoveryRunAsRoot, RecoverWritesEveryDeletedFileIntoTheDatedFolder) {
  const std::string device = attach(image_, true);
  const fs::path out = outputFolder();
  PellmarUndeleteWindow window(device, L::kCaption_Undelete());
  runWindow(window, out);
  EXPECT_FALSE(window.isVisible()) << (messages().empty() ? "" : messages().back());
  std::vector<fs::path> folders(fs::directory_iterator(out), {});
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].filename().string().rfind("Undelete ", 0), 0u);
  EXPECT_TRUE(holdsAll(filesIn(folders[0]), deleted_)) << "every deleted picture, byte for byte";
  ASSERT_EQ(seam_.launched.size(), 1u) << "the folder is opened after the renamer is declined";
}

TEST_F(QuickRecoveryRunAsRoot, SalvageWritesEveryFileOfTheWholeImage) {
  const std::string device = attach(image_, true);
  const fs::path out = outputFolder();
  PellmarUndeleteWindow window(device, L::kCaption_Salvage());
  runWindow(window, out);
  EXPECT_FALSE(window.isVisible()) << (messages().empty() ? "" : messages().back());
  std::vector<fs::path> folders(fs::directory_iterator(out), {});
  ASSERT_EQ(folders.size(), 1u);
  const auto found = filesIn(folders[0]);
  EXPECT_TRUE(holdsAll(found, deleted_));
  EXPECT_TRUE(holdsAll(found, kept_));
}

TEST_F(QuickRecoveryRunAsRoot, AFolderOnTheScannedDiskIsRefused) {
  // An ext4 image: the kernel here may lack FAT, and the type does not matter.
  const fs::path disk = work_ / "disk.img";
  RunCommand("truncate -s 4M '" + disk.string() + "' && mkfs.ext4 -q '" + disk.string() + "'");
  const std::string device = attach(disk, false);
  const fs::path mounted = mountLoop(loops_.back(), "ext4", false);
  fs::create_directory(mounted / "out");
  PellmarUndeleteWindow window(device, L::kCaption_Salvage());
  seam_.Queue(fw::DialogKind::SelectFolder, (mounted / "out").string());
  window.PushButton1_Action();
  EXPECT_EQ(window.myprogress, nullptr);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], L::kText_CannotSaveToSalvagedDisk());
  EXPECT_TRUE(fs::is_empty(mounted / "out"));
}

TEST_F(QuickRecoveryRunAsRoot, AFullOutputDiskStopsWithTheMessage) {
  const std::string device = attach(image_, true);
  const fs::path target = smallOutputDisk("1M");
  PellmarUndeleteWindow window(device, L::kCaption_Salvage());
  runWindow(window, target);
  EXPECT_TRUE(window.isVisible()) << "the window stays open";
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back().rfind(L::kText_InsufficientSpaceOnThisDisk(), 0), 0u)
      << messages().back();
  EXPECT_NE(messages().back().find(target.string()), std::string::npos) << "names the folder";
}

TEST_F(QuickRecoveryRunAsRoot, AnOutputPathNearTheLineLimit) {
  const std::string device = attach(image_, true);
  // About 3,800 bytes of folders: the option line stays just within a terminal line.
  fs::path folder = work_ / "deep";
  while (folder.string().size() < 3800) folder /= std::string(200, 'd');
  fs::create_directories(folder);
  PellmarUndeleteWindow window(device, L::kCaption_Salvage());
  runWindow(window, folder);
  EXPECT_FALSE(window.isVisible()) << (messages().empty() ? "" : messages().back());
  std::vector<fs::path> folders(fs::directory_iterator(folder), {});
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(holdsAll(filesIn(folders[0]), kept_));
}

// A sector of a large picture cannot be read (the loop device's reads of it
// fail): the picture is kept with every byte before and after the unreadable
// sector, and the ending names it as partial.
TEST_F(PartialCopiesSalvageMode, AFileWithAnUnreadableSectorIsKeptCountedAndNamedPartial) {
  const std::string large = RandomBmp(800, 600, 61), small = RandomBmp(120, 90, 62);
  const uint64_t largeAt = 1 << 20, bad = largeAt + 700 * 1024;
  FailingDisk disk(writeRaw({{largeAt, large}, {5 << 20, small}}), {{bad, 512}}, work_);
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  const std::string device = addDriveRecord(disk.loop());
  const fs::path out = outputFolder();
  PellmarUndeleteWindow window(device, L::kCaption_Salvage());
  runWindow(window, out);
  ASSERT_FALSE(messages().empty());
  std::vector<fs::path> folders(fs::directory_iterator(out), {});
  ASSERT_EQ(folders.size(), 1u);
  const auto files = FilesByPath(folders[0]);
  std::string keptPath, kept;
  for (const auto& [path, bytes] : files)
    if (bytes.size() == large.size()) keptPath = path, kept = bytes;
  ASSERT_FALSE(keptPath.empty()) << "the picture with the bad sector is kept";
  EXPECT_FALSE(tovrin::IsCutName(keptPath)) << "whole, under its own name: " << keptPath;
  EXPECT_NE(messages().back().find(QuickRecoveryTexts::kText_FilesSaved(2, folders[0].string())),
            std::string::npos)
      << "counted among the saved files: " << messages().back();
  // the sector that cannot be read holds zeros; every other byte is the
  // picture's, those of the page around it too
  const uint64_t from = bad - largeAt, to = from + 512;
  EXPECT_EQ(kept.substr(0, from), large.substr(0, from));
  EXPECT_EQ(kept.substr(to), large.substr(to));
  EXPECT_EQ(kept.substr(from, to - from), std::string(to - from, '\0'));
  bool smallKept = false;
  for (const auto& [path, bytes] : files) smallKept |= bytes == small;
  EXPECT_TRUE(smallKept);
  const std::string partial = toolruns::PartialFilesNote({{large.size(), 512, keptPath}});
  EXPECT_NE(messages().back().find(partial), std::string::npos) << messages().back();
}

// Stop in the middle of a large picture, whose reads past its first MiBs
// wait: what was written of it stays, under its cut name, and the ending
// names it.
TEST_F(PartialCopiesSalvageMode, StopInTheMiddleOfALargeFileKeepsWhatWasWrittenUnderItsCutName) {
  const std::string large = RandomBmp(1400, 1000, 63);
  const uint64_t largeAt = 1 << 20;
  FailingDisk disk(writeRaw({{largeAt, large}}), {}, work_,
                   FailingDisk::Stretch{largeAt + (2 << 20), 4096});
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  const std::string device = addDriveRecord(disk.loop());
  const fs::path out = outputFolder();
  PellmarUndeleteWindow window(device, L::kCaption_Salvage());
  startRun(window, out);
  ASSERT_NE(window.myprogress, nullptr);
  // Stop once part of the picture is written
  auto writtenPart = [&] {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(out, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
      if (it->is_regular_file(error) && it->file_size(error) >= (1u << 20)) return true;
    return false;
  };
  ASSERT_TRUE(runEventsUntil(writtenPart, 60000));
  QTest::mouseClick(window.myprogress->PushButton1, Qt::LeftButton);
  ASSERT_TRUE(runEventsUntil([&] { return !window.myprogress; }, 10000));
  disk.Release();
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back().rfind(QuickRecoveryTexts::kText_RunStopped(), 0), 0u);
  std::vector<fs::path> folders(fs::directory_iterator(out), {});
  ASSERT_EQ(folders.size(), 1u);
  const auto files = FilesByPath(folders[0]);
  ASSERT_EQ(files.size(), 1u);
  const auto& [path, bytes] = *files.begin();
  EXPECT_TRUE(tovrin::IsCutName(path)) << path;
  EXPECT_GE(bytes.size(), 1u << 20);
  EXPECT_LT(bytes.size(), large.size());
  EXPECT_EQ(bytes, large.substr(0, bytes.size())) << "what was written is the picture's";
  EXPECT_NE(messages().back().find(path), std::string::npos) << messages().back();
}

// The output disk has room for the small pictures but not for the large one
// between them: the small ones are written, and the ending names the large
// one as left out.
TEST_F(QuickRecoveryRunAsRoot, AFileThatDoesNotFitIsLeftOutAndTheSmallOnesAreKept) {
  const std::string first = RandomBmp(200, 150, 64), large = RandomBmp(1000, 1000, 65),
                    last = RandomBmp(150, 100, 66);
  const std::string device =
      attach(writeRaw({{1 << 16, first}, {1 << 20, large}, {6 << 20, last}}), true);
  const fs::path target = smallOutputDisk("2M");
  PellmarUndeleteWindow window(device, L::kCaption_Salvage());
  runWindow(window, target);
  EXPECT_TRUE(window.isVisible()) << "the window stays open";
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(target))
    if (entry.is_directory() && entry.path().filename() != "lost+found") folders.push_back(entry);
  ASSERT_EQ(folders.size(), 1u);
  const auto files = FilesByPath(folders[0]);
  std::multiset<std::string> contents;
  for (const auto& [path, bytes] : files) contents.insert(bytes);
  EXPECT_EQ(contents, (std::multiset<std::string>{first, last}));
  ASSERT_FALSE(messages().empty());
  const std::string message = messages().back();
  EXPECT_EQ(message.rfind(L::kText_InsufficientSpaceOnThisDisk(), 0), 0u) << message;
  const std::string leftOut = QuickRecoveryTexts::kText_LeftOutFiles(
      1, "BMP/File2.bmp (" +
             gVarnholtGlobals1::Str_FormatByteCount(static_cast<double>(large.size())) + ")");
  EXPECT_NE(message.find(leftOut), std::string::npos) << message;
}

namespace {

class ProgressSheet : public QuickRecoveryRunAsRoot {};

}  // namespace

// The window manager's close of the sheet (Alt+F4) is Stop: the run ends
// and says so, and no tool is left reading the device.
TEST_F(ProgressSheet, ClosingItThroughTheWindowManagerStopsTheRun) {
  const fs::path image = work_ / "slow.img";
  RunCommand("python3 -c 'import random, sys; "
             "sys.stdout.buffer.write(random.Random(5).randbytes(64 << 20))' > '" +
             image.string() + "'");
  // Reads in the middle of the disk wait: the scan is under way there.
  FailingDisk disk(image, {}, work_, FailingDisk::Stretch{32 << 20, 4096});
  if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
  const std::string device = addDriveRecord(disk.loop());
  ASSERT_FALSE(device.empty());

  const fs::path out = work_ / "out";
  fs::create_directory(out);
  PellmarUndeleteWindow window(device, L::kCaption_Salvage());
  startRun(window, out);
  ASSERT_TRUE(runEventsUntil([&] { return deviceInUse(disk.loop()); }, 120000));
  ASSERT_NE(window.myprogress, nullptr);
  ASSERT_NE(window.myprogress->windowHandle(), nullptr);

  window.myprogress->windowHandle()->close();
  EXPECT_EQ(window.myprogress, nullptr) << "the sheet is gone and the run with it";
  EXPECT_FALSE(window.executing);
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back().rfind(QuickRecoveryTexts::kText_RunStopped(), 0), 0u)
      << messages().back();
  disk.Release();
  EXPECT_TRUE(runEventsUntil([&] { return !deviceInUse(disk.loop()); }, 120000))
      << "a tool still reads the device";
}
