// Stop while the device holds the scanner's read, as root: the tests' FUSE
// disk that keeps a read waiting until it is released. A scanner that cannot
// end before the device answers is said to wait; the ending says what was
// saved, leaves no empty folder, and the scanner ends once the device answers.
#include <QTest>

#include <chrono>

#include "framework/Buttons.h"
#include "framework/ClosedShellEnding.h"
#include "quickrecovery/RunTexts.h"
#include "shared/LanguageStrings.h"
#include "tests/quickrecovery/RunAsRoot.h"
#include "toolruns/EndingNotes.h"
#include "tests/support/FailingDisk.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;
namespace T = QuickRecoveryTexts;

namespace {

class StuckDevice : public QuickRecoveryRunAsRoot {};

}  // namespace

// Rows of a scan held in the middle of the disk, far past the card's
// pictures: Recover of the card, its deleted pictures saved, and Salvage of
// a disk with no file. Where the scanner ends at Stop the ending says
// stopped; where it cannot (its threads wait on the held read), it says that
// the scanner still waits, and that it ends when the device answers.
TEST_F(StuckDevice, StopSaysWhetherTheScannerStillWaitsAndLeavesNoEmptyFolder) {
  const struct {
    const char* what;
    bool recover;
  } rows[] = {
      {"Recover, with the deleted pictures saved", true},
      {"Salvage of a disk with no file", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path rowWork = work_ / (row.recover ? "recover" : "salvage");
    fs::create_directories(rowWork);
    // not at a power of two: a probe of the disk by another program would be held there too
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
    // (not another program's probe of the disk, which the held read holds too)
    const std::vector<pid_t> scanner = ToolsUsing(disk.loop(), "Mennick");
    ASSERT_FALSE(scanner.empty());
    auto scannerEnded = [&] { return fw::ProcessesEnd(scanner, std::chrono::milliseconds(0)); };

    QTest::mouseClick(window.myprogress->PushButton1, Qt::LeftButton);
    EXPECT_EQ(window.myprogress, nullptr);
    EXPECT_FALSE(window.executing);
    const bool waits = !scannerEnded();
    ASSERT_FALSE(messages().empty());
    const std::string stopped =
        T::kText_RunStopped() + (waits ? " " + toolruns::ScannerWaitsNote() : "") + "\r\r";
    std::vector<fs::path> folders(fs::directory_iterator(out), {});
    if (row.recover) {
      ASSERT_EQ(folders.size(), 1u);
      const std::multiset<std::string> saved = filesIn(folders[0]);
      EXPECT_TRUE(holdsAll(saved, deleted_));
      const std::string said =
          stopped + T::kText_FilesSaved(static_cast<int64_t>(saved.size()), folders[0].string());
      EXPECT_EQ(messages().back().rfind(said, 0), 0u) << messages().back();
    } else {
      EXPECT_TRUE(folders.empty()) << "no empty dated folder stays";
      EXPECT_EQ(messages().back(), stopped + T::kText_NoFileSaved());
    }

    disk.Release();
    EXPECT_TRUE(runEventsUntil(scannerEnded, 60000)) << "the scanner ends once the device answers";
  }

}
