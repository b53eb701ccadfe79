// File > Attach Disk Image for an ordinary account with no disk service
// (udisks) on the machine: the image goes through the administrator shell
// the account signed in to, against the real sudo. Run as root, the test
// makes a throwaway account allowed to run `true`, `losetup` and `partx` as
// root, puts a FAT image in its home and, beside it, an image the account
// cannot read, and runs the AttachAsUserAccount cases of this program as the
// account; the account and any loop device left are removed again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/AttachedImages.h"
#include "app/Window1Texts.h"
#include "base/Text.h"
#include "framework/FolderItem.h"
#include "platform/BlockDevices.h"
#include "platform/DiskImageAttach.h"
#include "platform/ProcessRunner.h"
#include "shared/ProgramShells.h"
#include "shared/ProgramState.h"
#include "tests/mainwindow/system/RealSystem.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/ThrowawayAccount.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassword = "TOVRIN_ATTACH_AS_USER_PASSWORD";
constexpr const char* kImageName = "holiday card.img";
constexpr const char* kLockedName = "someone else's card.img";

// Inside the account, signed in with its password as the program is after its start.
class AttachAsUserAccount : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* password = getenv(kPassword);
    if (!password)
      GTEST_SKIP() << "runs as a throwaway account, started by AttachAsUser";
    gVarnholtGlobals1::gRootPass = password;
    gVarnholtGlobals1::gSudo = "sudo -p Password: ";
    gVarnholtGlobals1::gSudoKill = ";sudo -k";
    Globals::InstallIntoProgramShells(TOVRIN_BUNDLE_DIR);
    home_ = getenv("HOME") ? getenv("HOME") : "";
  }
  void TearDown() override { AttachedImages::DetachAll(); }

  std::string home_;
};

}  // namespace

TEST(AttachAsUser, AnOrdinaryAccountAttachesThroughItsSignedInShell) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a throwaway account";
  if (const std::string why = WhyNoLoopDevices(); !why.empty()) GTEST_SKIP() << why;
  for (const char* needed : {"/usr/bin/sudo", "/usr/sbin/useradd", "/usr/sbin/runuser"})
    if (!fs::exists(needed)) GTEST_SKIP() << needed << " is not installed";
  if (platform::FindSystemProgram("udisksctl"))
    GTEST_SKIP() << "the desktop's disk service is installed here; this test is for a machine "
                    "without it";
  const auto losetup = platform::FindSystemProgram("losetup");
  const auto partx = platform::FindSystemProgram("partx");
  ASSERT_TRUE(losetup && partx);
  ThrowawayAccount account("tovrinattach" + std::to_string(getpid()),
                           {"/usr/bin/true", *losetup, *partx});
  ASSERT_EQ(account.failure(), "");
  const std::string image = account.home() + "/" + kImageName;
  const std::string locked = account.home() + "/" + kLockedName;
  ASSERT_EQ(RunBash("'" + std::string(TOVRIN_SOURCE_DIR) + "/tests/fixtures/make_fat_image.sh' fat16 '" +
                    image + "' && cp '" + image + "' \"" + locked + "\" && echo made"),
            "made\n");
  ASSERT_EQ(chown(image.c_str(), account.uid(), account.gid()), 0);
  ASSERT_EQ(chmod(locked.c_str(), 0600), 0);  // root's own

  for (const char* testCase : {"AnImageIsAttachedReadOnlyAndListed",
                               "AFileTheAccountCannotReadIsRefusedWithTheReason"}) {
    const ThrowawayAccount::Run result = account.runThisTestProgram(
        std::string("AttachAsUserAccount.") + testCase, kPassword);
    EXPECT_EQ(result.status, 0) << testCase << "\n" << result.output;
    EXPECT_NE(result.output.find("[  PASSED  ] 1 test"), std::string::npos) << testCase << "\n"
                                                                            << result.output;
  }
  // Nothing is left attached, whatever the cases did.
  for (const std::string& file : {image, locked}) {
    const std::string left = tovrin::Trim(platform::RunProgram(*losetup, {"-j", file}).output);
    EXPECT_EQ(left, "") << file;
    for (const std::string& line : tovrin::Split(left, "\n"))
      if (!line.empty()) platform::RunProgram(*losetup, {"-d", line.substr(0, line.find(':'))});
  }
}

TEST_F(AttachAsUserAccount, AnImageIsAttachedReadOnlyAndListed) {
  const std::string image = home_ + "/" + kImageName;
  const AttachedImages::Outcome outcome = AttachedImages::Attach(fw::FolderItem(image));
  EXPECT_TRUE(outcome.attached) << outcome.message;
  EXPECT_EQ(outcome.message, "");  // a FAT volume: nothing to say
  ASSERT_EQ(AttachedImages::AttachedDisks().size(), 1u);
  const std::string disk = AttachedImages::AttachedDisks()[0];
  const platform::SystemPaths paths = platform::SystemPaths::FromEnvironment();
  EXPECT_EQ(platform::DisksOfImage(paths, image), std::vector<std::string>{disk});
  const std::optional<platform::BlockDevice> device = platform::FindByBsdName(paths, disk);
  ASSERT_TRUE(device);
  EXPECT_TRUE(device->readOnly);
  EXPECT_EQ(device->loopBackingFile, image);

  // Quitting detaches it through the same shell.
  AttachedImages::DetachAll();
  EXPECT_TRUE(AttachedImages::AttachedDisks().empty());
  EXPECT_TRUE(platform::DisksOfImage(paths, image).empty());
}

TEST_F(AttachAsUserAccount, AFileTheAccountCannotReadIsRefusedWithTheReason) {
  const std::string locked = home_ + "/" + kLockedName;
  const AttachedImages::Outcome outcome = AttachedImages::Attach(fw::FolderItem(locked));
  EXPECT_FALSE(outcome.attached);
  EXPECT_EQ(outcome.message,
            tovrin::ReplaceAll(Window1Texts::kText_ImageUnreadable(), "#why", "Permission denied"));
  EXPECT_TRUE(AttachedImages::AttachedDisks().empty());
  EXPECT_TRUE(platform::DisksOfImage(platform::SystemPaths::FromEnvironment(), locked).empty());
}
