// Real runs as root: a FAT image with picture files, some deleted, attached
// read-only to a loop device, scanned by the real block-map tool and scanner
// through the window's own pty shell and sudo. Skipped when not root.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <QTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "devices/DriveRecord.h"
#include "devices/DriveState.h"
#include "formats/SalvageState.h"
#include "framework/DialogSeam.h"
#include "platform/BlockDevices.h"
#include "platform/ProcessRunner.h"
#include "quickrecovery/Companions.h"
#include "quickrecovery/PellmarUndeleteWindow.h"
#include "quickrecovery/RunTexts.h"
#include "shared/FileSystemHelpers.h"
#include "shared/Globals.h"
#include "shared/LanguageStrings.h"
#include "shared/ProgramState.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/SamplePictures.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class QuickRecoveryRunAsRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: loop devices and the real sudo";
    if (RunBash("command -v losetup mkfs.vfat mcopy mkfs.ext4 sudo | wc -l") != "5\n")
      GTEST_SKIP() << "needs losetup, mkfs.vfat, mtools, mkfs.ext4 and sudo";
    for (const char* name : {"TOVRIN_SYSFS_ROOT", "TOVRIN_DEV_ROOT", "TOVRIN_MOUNTINFO", "TOVRIN_UDEV_DB"})
      unsetenv(name);
    std::string pattern = (fs::temp_directory_path() / "tovrin-root-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    work_ = pattern;
    gVarnholtGlobals1::SetExecutableFile(TOVRIN_BUNDLE_DIR "/MacOS/Tovrin");
    gVarnholtGlobals1::gCDBuild = false;
    Globals::Application_SetCLIPaths();
    gVarnholtGlobals1::gRootPass = std::string(gVarnholtGlobals1::kNoPasswordMarker);
    gDriveFunctions::gDrives = std::make_shared<gTypeValueArray>();
    quickrecovery::Companions() = {[] {}, [](const fw::FolderItem&) { return false; }};
    makeImage();
  }

  void TearDown() override {
    for (const fs::path& mountPoint : mounts_) umount2(mountPoint.c_str(), MNT_DETACH);
    for (const std::string& loop : loops_) RunBash("losetup -d " + loop);
    if (!work_.empty()) fs::remove_all(work_);
    gDriveFunctions::gDrives.reset();
  }

  // FAT16, 16 MiB: five pictures, three of them deleted afterwards.
  void makeImage() {
    image_ = work_ / "card.img";
    RunBash("mkfs.vfat -C -F 16 '" + image_.string() + "' 16384 >/dev/null");
    const std::pair<int, int> sizes[] = {{300, 200}, {180, 410}, {512, 300}, {90, 64}, {400, 400}};
    for (unsigned i = 0; i < std::size(sizes); ++i) {
      const std::string name = "PIC" + std::to_string(i) + ".BMP";
      const fs::path file = work_ / name;
      std::ofstream(file, std::ios::binary) << RandomBmp(sizes[i].first, sizes[i].second, 40 + i);
      RunBash("MTOOLS_SKIP_CHECK=1 mcopy -i '" + image_.string() + "' '" + file.string() + "' ::/" + name);
      (i % 2 == 0 ? deleted_ : kept_).insert(readFile(file));
      fs::remove(file);
    }
    for (unsigned i = 0; i < std::size(sizes); i += 2)
      RunBash("MTOOLS_SKIP_CHECK=1 mdel -i '" + image_.string() + "' ::/PIC" + std::to_string(i) + ".BMP");
  }

  // Attaches an image; its device name, with a drive record.
  std::string attach(const fs::path& image, bool readOnly) {
    std::string loop = RunBash(std::string("losetup -f --show ") + (readOnly ? "-r " : "") + "'" + image.string() + "'");
    while (!loop.empty() && loop.back() == '\n') loop.pop_back();
    EXPECT_EQ(loop.rfind("/dev/loop", 0), 0u) << loop;
    loops_.push_back(loop);
    const auto device = platform::FindByKernelName(platform::SystemPaths{}, loop.substr(5));
    EXPECT_TRUE(device.has_value());
    if (!device) return "";
    auto record = std::make_shared<gDriveTypeValueClass>(device->bsdName);
    record->SetProperty("Size", std::to_string(device->sizeBytes));
    record->SetProperty("Preferred Block Size", "512");
    gDriveFunctions::gDrives->AddItem(record);
    return device->bsdName;
  }

  fs::path mount(const std::string& loop, const std::string& type, bool readOnly) {
    const fs::path point = work_ / ("mnt" + std::to_string(mounts_.size()));
    fs::create_directory(point);
    EXPECT_EQ(::mount(loop.c_str(), point.c_str(), type.c_str(), readOnly ? MS_RDONLY : 0, nullptr), 0) << loop;
    mounts_.push_back(point);
    return point;
  }

  // Runs the window to its end: the completion closes it; any other ending
  // shows a message and leaves it open and idle.
  void runWindow(PellmarUndeleteWindow& window, const fs::path& folder) {
    seam_.Queue(fw::DialogKind::SelectFolder, folder.string());
    window.PushButton1_Action();
    ASSERT_TRUE(runEventsUntil([&] { return !window.isVisible() || !window.myprogress; }, 120000));
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& asked : seam_.asked)
      if (asked.kind == fw::DialogKind::Message) texts.push_back(asked.text);
    return texts;
  }

  static std::multiset<std::string> filesIn(const fs::path& folder) {
    std::multiset<std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) contents.insert(readFile(entry.path()));
    return contents;
  }

  fs::path work_;
  fs::path image_;
  std::set<std::string> deleted_, kept_;
  std::vector<std::string> loops_;
  std::vector<fs::path> mounts_;
  fw::DialogSeam seam_;
};

bool holdsAll(const std::multiset<std::string>& found, const std::set<std::string>& wanted) {
  for (const std::string& file : wanted)
    if (found.count(file) == 0) return false;
  return true;
}

}  // namespace

TEST_F(QuickRecoveryRunAsRoot, RecoverWritesEveryDeletedFileIntoTheDatedFolder) {
  const std::string device = attach(image_, true);
  const fs::path out = work_ / "out";
  fs::create_directory(out);
  PellmarUndeleteWindow window(device, L::kCaption_Undelete());
  window.Show();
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
  const fs::path out = work_ / "out";
  fs::create_directory(out);
  PellmarUndeleteWindow window(device, L::kCaption_Salvage());
  window.Show();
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
  RunBash("truncate -s 4M '" + disk.string() + "' && mkfs.ext4 -q '" + disk.string() + "'");
  const std::string device = attach(disk, false);
  const fs::path mounted = mount(loops_.back(), "ext4", false);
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
  const fs::path small = work_ / "small.img";
  RunBash("truncate -s 1M '" + small.string() + "' && mkfs.ext4 -q -m 0 '" + small.string() + "'");
  attach(small, false);
  const fs::path target = mount(loops_.back(), "ext4", false);
  PellmarUndeleteWindow window(device, L::kCaption_Salvage());
  window.Show();
  runWindow(window, target);
  EXPECT_TRUE(window.isVisible()) << "the window stays open";
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages().back().rfind(L::kText_InsufficientSpaceOnThisDisk(), 0), 0u) << messages().back();
  EXPECT_NE(messages().back().find(target.string()), std::string::npos) << "names the folder";
}

TEST_F(QuickRecoveryRunAsRoot, AnOutputPathNearTheLineLimit) {
  const std::string device = attach(image_, true);
  // About 3,800 bytes of folders: the option line stays just within a terminal line.
  fs::path folder = work_ / "deep";
  while (folder.string().size() < 3800) folder /= std::string(200, 'd');
  fs::create_directories(folder);
  PellmarUndeleteWindow window(device, L::kCaption_Salvage());
  window.Show();
  runWindow(window, folder);
  EXPECT_FALSE(window.isVisible()) << (messages().empty() ? "" : messages().back());
  std::vector<fs::path> folders(fs::directory_iterator(folder), {});
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(holdsAll(filesIn(folders[0]), kept_));
}
