// On the real system, as root where loop devices exist: an image attached
// with hdid is listed by the next build with its partitions, and goes from
// the list when it is detached.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <regex>

#include "DeviceMachine.h"
#include "devices/DriveListBuilder.h"
#include "devices/DriveState.h"
#include "framework/Shell.h"
#include "base/Text.h"
#include "platform/ShellSetup.h"
#include "shared/ProgramShells.h"
#include "platform/FileReading.h"
#include "platform/ProcessRunner.h"
#include "tests/shared/DialogCatcher.h"

namespace {

// The real machine: no fixture paths, the stand-ins on PATH, the listings answered.
struct RealSystem {
  // Drops the fixture-root overrides so the device code reads the real /sys, /dev, mount table and
  // udev database.
  RealSystem() {
    for (const char* name :
         {"TOVRIN_SYSFS_ROOT", "TOVRIN_DEV_ROOT", "TOVRIN_MOUNTINFO", "TOVRIN_UDEV_DB"})
      unsetenv(name);
    // The bundle's Platform/bin comes first, so its programs are found before the system's.
    const std::string path =
        std::string(TOVRIN_BUNDLE_DIR) + "/Platform/bin:/usr/sbin:/usr/bin:/sbin:/bin";
    setenv("PATH", path.c_str(), 1);
    ResetDriveState();
    fw::Shell::setCommandInterceptor(
        Globals::DeviceQueryInterceptor(platform::PlatformBinFolder(TOVRIN_BUNDLE_DIR)));
  }
  // Removes the interceptor and resets drive state so later tests do not see this machine's
  // drives.
  ~RealSystem() {
    fw::Shell::setCommandInterceptor({});
    ResetDriveState();
  }
};

void detach(const std::string& image) {
  const std::string losetup = *platform::FindSystemProgram("losetup");
  // losetup -j prints one "/dev/loopN: ..." line per device attached to the image; the text before
  // the colon is detached, so repeated attachments all go.
  for (const std::string& line :
       tovrin::Split(platform::RunProgram(losetup, {"-j", image}).output, "\n"))
    if (!line.empty()) platform::RunProgram(losetup, {"-d", line.substr(0, line.find(':'))});
}

// Its destructor detaches even when an ASSERT ends the test early.
struct Detach {
  std::string image;
  ~Detach() { detach(image); }
};

}  // namespace

TEST(AttachedImage, IsListedWithItsPartitionsAndGoesWhenDetached) {
  if (geteuid() != 0)
    GTEST_SKIP()
        << "attaching an image through losetup needs root; run the tests as root to cover it";
  if (!platform::PathExists("/dev/loop-control") || !platform::FindSystemProgram("losetup"))
    GTEST_SKIP() << "no loop devices on this system (/dev/loop-control or losetup missing)";
  // wc -l prints 1 only when command -v found sfdisk.
  if (RunBash("command -v sfdisk | wc -l") != "1\n")
    GTEST_SKIP() << "sfdisk is needed (package fdisk)";

  FakeSystem scratch;  // only its folder
  const std::string image = scratch.root() + "/two parts.img";
  setenv("IMAGE", image.c_str(), 1);
  // A 24 MiB image with a DOS label: partition 1 is 16384 sectors from sector 2048 (type c), and
  // partition 2 runs from sector 18432 to the end (type 83).
  ASSERT_EQ(RunBash("set -e; truncate -s 24M \"$IMAGE\"; "
                    "printf 'label: dos\\nstart=2048, size=16384, type=c\\nstart=18432, "
                    "type=83\\n' | sfdisk -q \"$IMAGE\";"
                    " echo made"),
            "made\n");

  const RealSystem system;
  const DialogCatcher dialogs;
  const std::string attached = RunBash("hdid -nomount \"$IMAGE\"");
  const Detach detachAtEnd{image};
  std::smatch match;
  // The first output line starts with the disk's node, e.g. "/dev/disk3 ", and the capture keeps
  // "disk3".
  ASSERT_TRUE(std::regex_search(attached, match, std::regex("^/dev/(disk[0-9]+) "))) << attached;
  const std::string disk = match[1];

  gDriveBuildDriveListClass builder;
  builder.Event_Run();
  for (const std::string& name : {disk, disk + "s1", disk + "s2"}) {
    const gTypeValuePtr record = gDriveFunctions::gDrives->GetItem(name);
    ASSERT_NE(record, nullptr) << name;
    EXPECT_EQ(record->GetProperty("Drive Title"), "Disk Image") << name;
  }
  // 16384 sectors of 512 bytes give 8388608.
  EXPECT_EQ(gDriveFunctions::gDrives->GetItem(disk + "s1")->GetProperty("Size"),
            std::to_string(16384 * 512));
  EXPECT_EQ(gDriveFunctions::gDrives->GetItem(disk + "s3"), nullptr);

  detach(image);
  // Lets udev finish handling the removal before the list is rebuilt.
  RunBash("udevadm settle 2>/dev/null");
  builder.Event_Run();
  for (const std::string& name : {disk, disk + "s1", disk + "s2"})
    EXPECT_EQ(gDriveFunctions::gDrives->GetItem(name), nullptr) << name;
}
