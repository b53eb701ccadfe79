// A memory card mounted on a machine that keeps no udev database, its device
// node not readable by this account (no node here at all): what the mount
// table says the volume is stands, a FUSE mount's subtype included, and a
// volume whose mount names no file system is known to be hidden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/BlockDevices.h"
#include "platform/DiskutilOutput.h"
#include "platform/MediaFacts.h"
#include "platform/MountOutput.h"
#include "tests/support/FakeSystem.h"

namespace {

class MountedVolumesWithoutUdev : public ::testing::Test {
 protected:
  void SetUp() override {
    system_.addDisk("sdc", 7, "8:32", 2097152, true, false);
    system_.addPartition("sdc", "sdc1", 1, "8:33", 2048, 2095104);
  }

  void mountCardAs(const std::string& type) const {
    system_.write("proc/self/mountinfo",
                  "27 1 0:20 / / rw,relatime - tmpfs none rw\n"
                  "50 27 8:33 / /media/user/CARD rw,nosuid,nodev,relatime - " +
                      type + " /dev/sdc1 rw,user_id=1000\n");
  }

  const platform::BlockDevice& card() {
    devices_ = platform::ReadBlockDevices(system_.paths());
    const platform::BlockDevice* found = platform::FindIn(devices_, "disk7s1");
    EXPECT_NE(found, nullptr);
    return found ? *found : devices_.front();
  }

  FakeSystem system_;
  std::vector<platform::BlockDevice> devices_;
};

}  // namespace

TEST_F(MountedVolumesWithoutUdev, TheMountTablesTypeStandsAndOneThatNamesNoneIsHidden) {
  const struct {
    const char* type;     // in the mount table
    const char* fsType;   // what the platform says the volume is
    const char* mounted;  // the type `mount` prints
    const char* shown;    // diskutil's "File System", "" for none
    bool hidden;
  } cases[] = {
      {"fuseblk.vfat", "vfat", "msdos", "MS-DOS", false},
      {"fuse.vfat", "vfat", "msdos", "MS-DOS", false},
      {"vfat", "vfat", "msdos", "MS-DOS", false},
      {"fuseblk.exfat", "exfat", "exfat", "ExFAT", false},
      {"ext4", "ext4", "ext4", "ext4", false},
      // ntfs-3g's way: a block-device FUSE mount that names no file system.
      {"fuseblk", "fuseblk", "fuseblk", "fuseblk", true},
  };
  const platform::SystemPaths paths = system_.paths();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    mountCardAs(c.type);
    const platform::BlockDevice& device = card();
    EXPECT_EQ(platform::DescribeMedia(paths, device, devices_).fsType, c.fsType);
    EXPECT_NE(platform::FormatMountList(paths).find("/dev/disk7s1 on /media/user/CARD (" +
                                                    std::string(c.mounted) + ", local"),
              std::string::npos)
        << platform::FormatMountList(paths);
    const std::string info = platform::FormatDiskutilInfo(paths, "disk7s1").value_or("");
    EXPECT_NE(info.find("File System:"), std::string::npos) << info;
    EXPECT_NE(info.find(c.shown), std::string::npos) << info;
    EXPECT_EQ(platform::MountedFileSystemHidden(paths, device, devices_), c.hidden);
  }
}

TEST_F(MountedVolumesWithoutUdev, AUdevRecordOrAReadableNodeLeavesNothingHidden) {
  mountCardAs("fuseblk");
  const platform::SystemPaths paths = system_.paths();
  ASSERT_TRUE(platform::MountedFileSystemHidden(paths, card(), devices_));
  EXPECT_FALSE(platform::ContentKnownToAccount(paths, card()));

  system_.write("dev/sdc1", std::string(4096, '\0'));  // a node this account reads
  EXPECT_TRUE(platform::ContentKnownToAccount(paths, card()));
  EXPECT_FALSE(platform::MountedFileSystemHidden(paths, card(), devices_));

  FakeSystem withUdev;
  withUdev.addDisk("sdc", 7, "8:32", 2097152, true, false);
  withUdev.addPartition("sdc", "sdc1", 1, "8:33", 2048, 2095104);
  withUdev.addUdev("8:33", {"ID_FS_TYPE=ntfs"});
  const std::vector<platform::BlockDevice> devices = platform::ReadBlockDevices(withUdev.paths());
  const platform::BlockDevice* device = platform::FindIn(devices, "disk7s1");
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(platform::ContentKnownToAccount(withUdev.paths(), *device));
  EXPECT_FALSE(platform::MountedFileSystemHidden(withUdev.paths(), *device, devices));
}
