// Stop while the device holds the scanner's read, as root: the tests' FUSE
// disk that keeps a read waiting until it is released. The scanner cannot
// end before the device answers; the ending says so, with what was saved,
// leaves no empty folder, and the scanner ends as soon as the device answers.
#include <QTest>

#include "framework/Buttons.h"
#include "quickrecovery/RunTexts.h"
#include "shared/LanguageStrings.h"
#include "tests/quickrecovery/RunAsRoot.h"
#include "tests/support/FailingDisk.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;
namespace T = QuickRecoveryTexts;

namespace {

class StuckDevice : public QuickRecoveryRunAsRoot {};

}  // namespace

TEST_F(StuckDevice, StopSaysTheScannerWaitsOnTheDeviceAndLeavesNoEmptyFolder) {
  const struct {
    const char* what;
    bool recover;  // the FAT card's free space, its deleted pictures saved first
  } rows[] = {
      {"Recover, with the deleted pictures saved", true},
      {"Salvage of a disk with no file", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path rowWork = work_ / (row.recover ? "recover" : "salvage");
    fs::create_directories(rowWork);
    // in the middle of the disk, far past the card's pictures, and not at a
    // power of two: a probe of the disk by another program would be held there too
    FailingDisk disk(row.recover ? image_ : writeRaw({}), {}, rowWork,
                     FailingDisk::Stretch{(row.recover ? 9 : 3) << 20, 4096});
    if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
    const fs::path out = rowWork / "out";
    fs::create_directory(out);
    seam_.asked.clear();
    PellmarUndeleteWindow window(addDriveRecord(disk.loop()),
                                 row.recover ? L::kCaption_Undelete() : L::kCaption_Salvage());
    startRun(window, out);
    ASSERT_TRUE(runEventsUntil(
        [&] {
          return disk.HoldsARead() && deviceInUse(disk.loop()) &&
                 (!row.recover || holdsAll(filesIn(out), deleted_));
        },
        60000));
    ASSERT_NE(window.myprogress, nullptr);

    QTest::mouseClick(window.myprogress->PushButton1, Qt::LeftButton);
    EXPECT_EQ(window.myprogress, nullptr);
    EXPECT_FALSE(window.executing);
    ASSERT_FALSE(messages().empty());
    const std::string stopped = T::kText_RunStopped() + " " + T::kText_ToolWaitsOnDevice() + "\r\r";
    std::vector<fs::path> folders(fs::directory_iterator(out), {});
    if (row.recover) {
      ASSERT_EQ(folders.size(), 1u);
      EXPECT_TRUE(holdsAll(filesIn(folders[0]), deleted_));
      EXPECT_EQ(messages().back().rfind(stopped + T::kText_FilesSaved(
                                                      static_cast<int64_t>(filesIn(folders[0]).size()),
                                                      folders[0].string()),
                                        0),
                0u)
          << messages().back();
    } else {
      EXPECT_TRUE(folders.empty()) << "no empty dated folder stays";
      EXPECT_EQ(messages().back(), stopped + T::kText_NoFileSaved());
    }
    EXPECT_TRUE(deviceInUse(disk.loop())) << "the scanner still waits on the device";

    disk.Release();
    EXPECT_TRUE(runEventsUntil([&] { return !deviceInUse(disk.loop()); }, 60000))
        << "the scanner ends once the device answers";
  }
}
