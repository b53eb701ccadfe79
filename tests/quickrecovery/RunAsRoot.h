// The quick-recovery window's real runs as root, as its tests share them: a
// FAT card image with pictures (some deleted), raw images with pictures at
// known places, drive records for loop devices, small output disks, and the
// run of a window to its end with the messages it showed.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "devices/DriveRecord.h"
#include "devices/DriveState.h"
#include "framework/DialogSeam.h"
#include "platform/BlockDevices.h"
#include "quickrecovery/Companions.h"
#include "quickrecovery/PellmarUndeleteWindow.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RootRun.h"
#include "tests/support/SamplePictures.h"
#include "tests/support/WholeFile.h"

// A raw disk image (no file system: the Salvage mode reads every byte) with
// pictures at known places; the rest is zeros.
struct PlacedPicture {
  uint64_t at;
  std::string bytes;
};
inline std::string rawImage(uint64_t size, const std::vector<PlacedPicture>& pictures) {
  std::string image(size, '\0');
  for (const PlacedPicture& picture : pictures)
    image.replace(picture.at, picture.bytes.size(), picture.bytes);
  return image;
}

class QuickRecoveryRunAsRoot : public RootRunFixture {
 protected:
  void SetUp() override {
    RootRunFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    gDriveFunctions::gDrives = std::make_shared<gTypeValueArray>();
    quickrecovery::Companions() = {[] {}, [](const fw::FolderItem&) { return false; }};
    makeImage();
  }

  void TearDown() override {
    RootRunFixture::TearDown();
    gDriveFunctions::gDrives.reset();
  }

  // An 8 MiB raw image of `pictures`, written into the work folder.
  std::filesystem::path writeRaw(const std::vector<PlacedPicture>& pictures) {
    const std::filesystem::path raw = work_ / "raw.img";
    std::ofstream(raw, std::ios::binary) << rawImage(8 << 20, pictures);
    return raw;
  }

  // An ext4 disk of `size` ("2M"), with no blocks kept back, mounted: its folder.
  std::filesystem::path smallOutputDisk(const std::string& size) {
    const std::filesystem::path disk = work_ / "small.img";
    RunCommand("truncate -s " + size + " '" + disk.string() + "' && mkfs.ext4 -q -m 0 '" +
               disk.string() + "'");
    attach(disk, false);
    return mountLoop(loops_.back(), "ext4", false);
  }

  // A new folder to choose as the output folder.
  std::filesystem::path outputFolder() {
    const std::filesystem::path out = work_ / "out";
    std::filesystem::create_directory(out);
    return out;
  }

  // FAT16, 16 MiB: five pictures, three of them deleted afterwards.
  void makeImage() {
    image_ = work_ / "card.img";
    RunCommand("mkfs.vfat -C -F 16 '" + image_.string() + "' 16384 >/dev/null");
    const std::pair<int, int> sizes[] = {{300, 200}, {180, 410}, {512, 300}, {90, 64}, {400, 400}};
    for (unsigned i = 0; i < std::size(sizes); ++i) {
      const std::string name = "PIC" + std::to_string(i) + ".BMP";
      const std::filesystem::path file = work_ / name;
      std::ofstream(file, std::ios::binary) << RandomBmp(sizes[i].first, sizes[i].second, 40 + i);
      RunCommand("MTOOLS_SKIP_CHECK=1 mcopy -i '" + image_.string() + "' '" + file.string() +
                 "' ::/" + name);
      (i % 2 == 0 ? deleted_ : kept_).insert(ReadWholeFile(file));
      std::filesystem::remove(file);
    }
    for (unsigned i = 0; i < std::size(sizes); i += 2)
      RunCommand("MTOOLS_SKIP_CHECK=1 mdel -i '" + image_.string() + "' ::/PIC" +
                 std::to_string(i) + ".BMP");
  }

  // Attaches an image; its device name, with a drive record.
  std::string attach(const std::filesystem::path& image, bool readOnly) {
    return addDriveRecord(attachLoop(image, readOnly));
  }

  // A drive record for a loop device; its device name.
  static std::string addDriveRecord(const std::string& loop) {
    const auto device = platform::FindByKernelName(platform::SystemPaths{}, loop.substr(5));
    EXPECT_TRUE(device.has_value());
    if (!device) return "";
    auto record = std::make_shared<gDriveTypeValueClass>(device->bsdName);
    record->SetProperty("Size", std::to_string(device->sizeBytes));
    record->SetProperty("Preferred Block Size", "512");
    gDriveFunctions::gDrives->AddItem(record);
    return device->bsdName;
  }

  // Shows the window and starts its run into `folder`.
  void startRun(PellmarUndeleteWindow& window, const std::filesystem::path& folder) {
    window.Show();
    seam_.Queue(fw::DialogKind::SelectFolder, folder.string());
    window.PushButton1_Action();
  }

  // Runs the window to its end: the completion closes it; any other ending
  // shows a message and leaves it open and idle.
  void runWindow(PellmarUndeleteWindow& window, const std::filesystem::path& folder) {
    startRun(window, folder);
    ASSERT_TRUE(runEventsUntil([&] { return !window.isVisible() || !window.myprogress; }, 120000));
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& asked : seam_.asked)
      if (asked.kind == fw::DialogKind::Message) texts.push_back(asked.text);
    return texts;
  }

  static std::multiset<std::string> filesIn(const std::filesystem::path& folder) {
    std::multiset<std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) contents.insert(ReadWholeFile(entry.path()));
    return contents;
  }

  std::filesystem::path image_;
  std::set<std::string> deleted_, kept_;
  fw::DialogSeam seam_;
};

// The processes that hold the device node open: the tools that read it.
inline std::vector<pid_t> processesUsing(const std::string& node) {
  namespace fs = std::filesystem;
  std::vector<pid_t> using_;
  std::error_code error;
  for (fs::directory_iterator process("/proc", error), end; !error && process != end;
       process.increment(error)) {
    std::error_code ignored;
    for (fs::directory_iterator fd(process->path() / "fd", ignored), last; !ignored && fd != last;
         fd.increment(ignored))
      if (fs::read_symlink(fd->path(), ignored) == node) {
        using_.push_back(std::atoi(process->path().filename().c_str()));
        break;
      }
  }
  return using_;
}
inline bool deviceInUse(const std::string& node) { return !processesUsing(node).empty(); }

inline bool holdsAll(const std::multiset<std::string>& found, const std::set<std::string>& wanted) {
  for (const std::string& file : wanted)
    if (found.count(file) == 0) return false;
  return true;
}

