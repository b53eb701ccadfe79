// The scan and the preview with the real block-map tool and scanner, run
// through the privileged shell: over an image file (the device-to-path seam)
// with the fake sudo, and, as root, over the same image attached to a loop
// device, through the real sudo. The image is a FAT volume holding pictures
// of exactly known length, some of them deleted.
#include <unistd.h>

#include <filesystem>
#include <set>
#include <tuple>

#include "devices/DriveRecord.h"
#include "devices/DriveState.h"
#include "platform/BlockDevices.h"
#include "platform/ProcessRunner.h"
#include "privileged/AuthenticatedShell.h"
#include "explore/ExplorePreview.h"
#include "explore/ExploreScan.h"
#include "shared/FileSystemHelpers.h"
#include "shared/Globals.h"
#include "shared/LanguageStrings.h"
#include "shared/ProgramState.h"
#include "tests/explore/JobSupport.h"
#include "tests/privileged/Support.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/SamplePictures.h"
#include "tests/support/WholeFile.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;
using explore::ExploreScan;
using namespace explore_test;

namespace {

using Range = std::tuple<uint64_t, uint64_t>;  // start, length

// The window's jobs on real shells.
struct Jobs {
  TestHost host;
  gAuthenticatedShell shell1, shell2;
  explore::AuthenticatedJobShell port1{shell1}, port2{shell2};
  ExploreScan scan{host, port1};
  explore::ExplorePreview preview{host, port2};
  std::vector<std::string> shown;
  std::function<void(const std::string&)> onScanLine;
  Jobs() {
    shell1.KillWhenDone = shell2.KillWhenDone = true;
    shell1.OnGotLine([this](const std::string& line) {
      scan.gAuthenticatedShell1_GotLine(line);
      if (onScanLine) onScanLine(line);
    });
    shell1.OnDone([this] { scan.gAuthenticatedShell1_Done(); });
    shell2.OnGotLine(
        [this](const std::string& line) { preview.gAuthenticatedShell2_GotLine(line); });
    shell2.OnDone([this] { preview.gAuthenticatedShell2_Done(); });
    preview.showPreview = [this](const fw::FolderItem& file, const std::string&) {
      shown.push_back(file.POSIXPath());
    };
  }
  std::set<Range> found() const {
    std::set<Range> ranges;
    for (const explore::FoundFile& file : host.store) ranges.insert({file.start, file.length});
    return ranges;
  }
  void scanToEnd(ExploreScan::Mode mode) {
    scan.PushButton3_Action(mode, false);
    ASSERT_TRUE(scan.Running());
    ASSERT_TRUE(runEventsUntil([&] { return !scan.Running(); }, 120000));
  }
};

class ExploreRealTools : public JobFixture {
 protected:
  void SetUp() override {
    JobFixture::SetUp();
    if (RunBash("command -v mkfs.vfat mcopy | wc -l") != "2\n")
      GTEST_SKIP() << "needs mkfs.vfat and mtools";
    gVarnholtGlobals1::SetExecutableFile(std::filesystem::path(TOVRIN_BUNDLE_DIR) / "MacOS" /
                                         "Tovrin");
    gVarnholtGlobals1::gCDBuild = false;
    Globals::Application_SetCLIPaths();
    gVarnholtGlobals1::gRootPass = std::string(gVarnholtGlobals1::kNoPasswordMarker);
    makeImage();
  }
  void TearDown() override {
    for (const std::string& loop : loops_) RunBash("losetup -d " + loop);
    JobFixture::TearDown();
  }

  // FAT16, 16 MiB: six pictures, every other one deleted afterwards.
  void makeImage() {
    image_ = fs::path(home_) / "card.img";
    const std::vector<CardPicture> pictures = MakePictureCard(image_);
    ASSERT_FALSE(pictures.empty()) << "the FAT image could not be made";
    for (const CardPicture& picture : pictures) {
      (picture.deleted ? deleted_ : kept_).insert({picture.start, picture.bytes.size()});
      contents_[picture.start] = picture.bytes;
    }
  }

  // The device: the image file itself, through the fake sudo.
  void useImage(Jobs& jobs) {
    privileged_test::FakeSudo::instance().use("nopassword");
    const uint64_t size = fs::file_size(image_);
    jobs.host.device = JobDevice("disk9", size);
    jobs.host.node = {image_.string(), ""};
  }

  // The device: the image on a loop device, by its program name, through the real sudo.
  bool useLoop(Jobs& jobs) {
    std::string loop = RunBash("losetup -f --show -r '" + image_.string() + "'");
    while (!loop.empty() && loop.back() == '\n') loop.pop_back();
    if (loop.rfind("/dev/loop", 0) != 0) return false;
    loops_.push_back(loop);
    const auto device = platform::FindByKernelName(platform::SystemPaths{}, loop.substr(5));
    if (!device) return false;
    jobs.host.device = JobDevice(device->bsdName, device->sizeBytes);
    jobs.host.node = explore::ExploreToolDevice(jobs.host.device);
    return jobs.host.node.usable();
  }

  void everyJob(Jobs& jobs);

  fs::path image_;
  std::set<Range> deleted_, kept_;
  std::map<uint64_t, std::string> contents_;
  std::vector<std::string> loops_;
};

bool holdsAll(const std::set<Range>& found, const std::set<Range>& wanted) {
  return std::includes(found.begin(), found.end(), wanted.begin(), wanted.end());
}

// Free space, then the whole device, a stopped scan resumed, and a preview.
void ExploreRealTools::everyJob(Jobs& jobs) {
  jobs.scanToEnd(ExploreScan::Mode::FreeSpace);
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages()[0], L::kCaption_Completed());
  EXPECT_EQ(jobs.found(), deleted_)
      << "every deleted picture at its exact range, and nothing allocated";

  jobs.host.store.clear();
  jobs.scanToEnd(ExploreScan::Mode::EntireDevice);
  EXPECT_EQ(messages().back(), L::kText_SalvageSaveResults());
  std::set<Range> all = deleted_;
  all.insert(kept_.begin(), kept_.end());
  EXPECT_TRUE(holdsAll(jobs.found(), all));

  // Stopped after its second find, then resumed: the second scan covers the rest.
  jobs.host.store.clear();
  jobs.scan.StoreEmptied();
  jobs.onScanLine = [&](const std::string& line) {
    if (toolruns::ClassifyToolLine(line) == toolruns::ToolLineKind::FoundFile &&
        jobs.host.store.size() == 2)
      jobs.scan.Stop();
  };
  jobs.scanToEnd(ExploreScan::Mode::EntireDevice);
  jobs.onScanLine = nullptr;
  EXPECT_EQ(jobs.host.store.size(), 2u);
  const uint64_t resumeAt = jobs.scan.Setup_GetOffset();
  EXPECT_EQ(resumeAt, std::get<0>(*jobs.found().begin()));
  jobs.scanToEnd(ExploreScan::Mode::EntireDevice);
  EXPECT_TRUE(holdsAll(jobs.found(), all)) << "resumed at " << resumeAt;

  // A preview of a deleted picture: extracted into the private temporary
  // folder and handed to the previewer.
  const Range wanted = *deleted_.rbegin();
  size_t index = 0;
  while (index < jobs.host.store.size() && jobs.host.store[index].start != std::get<0>(wanted))
    ++index;
  ASSERT_LT(index, jobs.host.store.size());
  jobs.preview.Preview(index);
  ASSERT_TRUE(runEventsUntil([&] { return !jobs.preview.Running(); }, 60000));
  ASSERT_EQ(jobs.shown.size(), 1u) << (messages().empty() ? "" : messages().back());
  const fs::path shown = jobs.shown[0];
  EXPECT_EQ(shown, gVarnholtGlobals1::FS_TempFolder()->Path() / "789012347891.bmp");
  EXPECT_EQ(ReadWholeFile(shown), contents_[std::get<0>(wanted)]);
}

}  // namespace

TEST_F(ExploreRealTools, ExploreScanAndExplorePreviewOfAnImageFileThroughTheFakeSudo) {
  Jobs jobs;
  useImage(jobs);
  everyJob(jobs);
}

TEST_F(ExploreRealTools, ExploreScanAndExplorePreviewOfALoopDeviceThroughTheRealSudoAsRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: a loop device and the real sudo";
  if (RunBash("command -v losetup sudo | wc -l") != "2\n") GTEST_SKIP() << "needs losetup and sudo";
  Jobs jobs;
  ASSERT_TRUE(useLoop(jobs)) << "the image could not be attached to a loop device";
  everyJob(jobs);
}
