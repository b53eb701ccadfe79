/*
 * Checks the platform's disk naming on a FakeSystem standard machine. It covers which strings pass
 * as disk names and how kernel block devices receive disk numbers in order, leaving out an empty
 * loop device and a RAM disk. It also checks that raw device paths, kernel names and major/minor
 * numbers all lead back to the same listed entry.
 */
#include "tests/support/FakeSystem.h"

#include "platform/BlockDevices.h"
#include "platform/DeviceNames.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(DeviceNames, ValidatorAcceptsOnlyDiskAndPartitionNames) {
  // Valid names are "disk", digits, and optionally "s" with digits. Missing digits, capitals,
  // paths, trailing spaces, shell text, a second suffix, a sign and an overlong number are all
  // refused.
  const std::pair<const char*, bool> cases[] = {
      {"disk0", true},
      {"disk12", true},
      {"disk5s1", true},
      {"disk12s10", true},
      {"disk5s0", true},
      {"", false},
      {"disk", false},
      {"disks1", false},
      {"disk5s", false},
      {"Disk5", false},
      {"sdb1", false},
      {"/dev/disk5", false},
      {"disk5 ", false},
      {"disk5;rm -rf /", false},
      {"disk5s1s2", false},
      {"disk-1", false},
      {"disk1234567890123456789", false},
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(IsValidBsdName(name), valid) << name;

  // ParseBsdName splits out the disk and partition numbers, and FormatBsdName with only a disk
  // number gives a whole-disk name.
  const auto parsed = ParseBsdName("disk12s3");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->disk, 12u);
  EXPECT_EQ(parsed->partition, 3u);
  EXPECT_EQ(FormatBsdName(12, 3), "disk12s3");
  EXPECT_EQ(FormatBsdName(7), "disk7");
}

TEST(DeviceNames, MapListsDisksBySequenceNumberAndSkipsEmptyAndRamDisks) {
  FakeSystem system;
  FakeSystem::BuildStandardMachine(system);
  std::vector<std::string> names, kernelNames;
  for (const BlockDevice& device : ListBlockDevices(system.paths())) {
    names.push_back(device.bsdName);
    kernelNames.push_back(device.kernelName);
  }
  // Order follows the disk numbers, with each disk's partitions right after it, so disk12 comes
  // after disk5s2 and not after disk1.
  EXPECT_EQ(names, (std::vector<std::string>{"disk1", "disk5", "disk5s1", "disk5s2", "disk12",
                                             "disk12s1"}));
  EXPECT_EQ(kernelNames,
            (std::vector<std::string>{"sda", "sdb", "sdb1", "sdb2", "loop0", "loop0p1"}));

  const auto image = FindByBsdName(system.paths(), "disk12s1");
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->isDiskImage());
  // The loop partition starts 40 sectors into its image, so 40 × 512 = 20480 bytes.
  EXPECT_EQ(image->startBytes, 40u * 512);
  EXPECT_FALSE(FindByBsdName(system.paths(), "disk5")->isDiskImage());
}

TEST(DeviceNames, RawDevicePathGoesBothWaysThroughTheMap) {
  FakeSystem system;
  FakeSystem::BuildStandardMachine(system);
  const SystemPaths paths = system.paths();
  // An empty path means no device: unlisted numbers, a partition that does not exist, a
  // zero-padded number and a kernel name all map to nothing.
  const std::pair<const char*, std::string> cases[] = {
      {"disk1", paths.devRoot + "/sda"},
      {"disk5", paths.devRoot + "/sdb"},
      {"disk5s2", paths.devRoot + "/sdb2"},
      {"disk12s1", paths.devRoot + "/loop0p1"},
      {"disk13", ""},  // loop1 holds nothing
      {"disk14", ""},  // zram0
      {"disk5s3", ""},
      {"disk05", ""},
      {"sdb1", ""},
  };
  for (const auto& [name, node] : cases) EXPECT_EQ(RawDevicePath(paths, name), node) << name;

  // Round trip over every listed device: both its kernel name and its major/minor pair must find
  // an entry with the same disk name.
  for (const BlockDevice& device : ListBlockDevices(paths)) {
    const auto back = FindByKernelName(paths, device.kernelName);
    ASSERT_TRUE(back) << device.kernelName;
    EXPECT_EQ(back->bsdName, device.bsdName);
    EXPECT_EQ(FindByNumber(paths, device.major, device.minor)->bsdName, device.bsdName);
  }
  EXPECT_FALSE(FindByKernelName(paths, "zram0"));
}
