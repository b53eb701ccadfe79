// One look at the media: while it lives, a device is probed once and its
// answer repeated; a device attached anew is probed anew, and once the look
// ends every answer is fresh again.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/BlockDevices.h"
#include "platform/MediaFacts.h"
#include "tests/support/FakeSystem.h"

namespace {

class MediaFactsOfOneLook : public ::testing::Test {
 protected:
  void SetUp() override { FakeSystem::BuildStandardMachine(system_); }

  // The label the platform gives the stick's first partition now.
  std::string labelOf(const std::string& bsdName) const {
    const platform::SystemPaths paths = system_.paths();
    const std::optional<platform::BlockDevice> device = platform::FindByBsdName(paths, bsdName);
    if (!device) return "(not listed)";
    return platform::DescribeMedia(paths, *device, platform::ListBlockDevices(paths)).label;
  }

  void relabelStickVolume(const std::string& label) const {
    system_.addUdev("8:17", {"ID_FS_TYPE=vfat", "ID_FS_LABEL=" + label});
  }

  FakeSystem system_;
};

}  // namespace

TEST_F(MediaFactsOfOneLook, RepeatsItsAnswerUntilItEndsThenLooksAgain) {
  {
    const platform::OneLookAtTheMedia look;
    EXPECT_EQ(labelOf("disk5s1"), "MY DISK");
    relabelStickVolume("RENAMED");
    EXPECT_EQ(labelOf("disk5s1"), "MY DISK");
    {
      const platform::OneLookAtTheMedia inner;  // a look within a look ends nothing
    }
    EXPECT_EQ(labelOf("disk5s1"), "MY DISK");
  }
  EXPECT_EQ(labelOf("disk5s1"), "RENAMED");
  // With no look, every question is answered from the system as it is.
  relabelStickVolume("AGAIN");
  EXPECT_EQ(labelOf("disk5s1"), "AGAIN");
}

TEST_F(MediaFactsOfOneLook, ADeviceAttachedAnewAtTheSameNodeIsLookedAtAnew) {
  const platform::OneLookAtTheMedia look;
  EXPECT_EQ(labelOf("disk5s1"), "MY DISK");
  // The stick unplugged and another put in: the same node, a new sequence number.
  std::filesystem::remove_all(system_.root() + "/sys/block/sdb");
  system_.addDisk("sdb", 6, "8:16", 8388608, true, false);
  system_.addPartition("sdb", "sdb1", 1, "8:17", 2048, 4194304);
  relabelStickVolume("OTHER");
  EXPECT_EQ(labelOf("disk6s1"), "OTHER");
}
