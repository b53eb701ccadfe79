// A device that goes away while Salvage reads it, as root: the tests' FUSE
// disk whose program is ended mid-run. The loop device stays listed, but
// what it reads is gone: the run ends at once and says the device was
// removed, with what was saved, instead of counting every block left as bad.
#include "quickrecovery/RunTexts.h"
#include "shared/LanguageStrings.h"
#include "tests/quickrecovery/RunAsRoot.h"
#include "tests/support/FailingDisk.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;
namespace T = QuickRecoveryTexts;

namespace {

class DeviceRemoved : public QuickRecoveryRunAsRoot {};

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
