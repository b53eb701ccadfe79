// The name map between the kernel's block devices and the program's device
// names, read from sysfs (world-readable), so the program and its root tools
// resolve names alike. Every call reads sysfs afresh, except while a
// OneListingOfTheDevices lives (below).
//
// Listed: every whole disk with a disk sequence number and a size above 0,
// except RAM disks (ram*, zram*), and each of its partitions of size above 0.
#pragma once

#include "platform/SystemPaths.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct BlockDevice {
  std::string kernelName;      // "sdb2"
  std::string bsdName;         // "disk5s2"
  std::string diskKernelName;  // "sdb"; the device itself for a whole disk
  std::string sysfsFolder;     // its folder under <sysfs>/block
  uint64_t diskSequence = 0;
  unsigned partition = 0;  // 0 for a whole disk
  unsigned major = 0;
  unsigned minor = 0;
  uint64_t sizeBytes = 0;
  uint64_t startBytes = 0;  // a partition's offset on its disk
  unsigned logicalBlockSize = 512;
  bool readOnly = false;
  bool removable = false;       // of the disk
  std::string loopBackingFile;  // the file behind a loop disk (and its partitions)

  bool isWhole() const { return partition == 0; }
  // A loop disk backed by an image file (not by another device).
  bool isDiskImage() const;
};

// Whole disks in order of their sequence numbers, each followed by its
// partitions in order of their numbers.
std::vector<BlockDevice> ListBlockDevices(const SystemPaths& paths);
// The same, read now even while a OneListingOfTheDevices lives: for a caller
// that has just changed the devices itself (attached an image).
std::vector<BlockDevice> ReadBlockDevices(const SystemPaths& paths);

// While one of these lives, ListBlockDevices (and every lookup below that
// lists) reads sysfs once for each set of paths and then repeats that
// listing: a burst of queries, such as one build of the drive list or one
// tick of the device watcher, which ask about the devices dozens of times,
// reads the listing once and sees one consistent state. A device attached or
// detached meanwhile shows in the first listing after the last one ends.
class OneListingOfTheDevices {
 public:
  OneListingOfTheDevices();
  ~OneListingOfTheDevices();
  OneListingOfTheDevices(const OneListingOfTheDevices&) = delete;
  OneListingOfTheDevices& operator=(const OneListingOfTheDevices&) = delete;
};

std::optional<BlockDevice> FindByBsdName(const SystemPaths& paths, std::string_view bsdName);
std::optional<BlockDevice> FindByKernelName(const SystemPaths& paths, std::string_view kernelName);
std::optional<BlockDevice> FindByNumber(const SystemPaths& paths, unsigned major, unsigned minor);

// The device of that name in a list, or null.
const BlockDevice* FindIn(const std::vector<BlockDevice>& devices, std::string_view bsdName);

// Partitions of a whole disk, in the order of ListBlockDevices.
std::vector<BlockDevice> PartitionsOf(const std::vector<BlockDevice>& all, const BlockDevice& disk);

// The Linux device node of a device ("/dev/sdb2"), under the paths' device folder.
std::string DeviceNodePath(const SystemPaths& paths, const BlockDevice& device);
// The node of the whole disk the device lies on (its own for a whole disk).
std::string DiskNodePath(const SystemPaths& paths, const BlockDevice& device);
// The node as the kernel names it to the user, always under "/dev".
std::string KernelNodePath(const BlockDevice& device);

// The Linux node that stands for the raw device of a program device name:
// RawDevicePath("disk5s2") is "/dev/sdb2". "" when the name is not valid or
// names no device.
std::string RawDevicePath(const SystemPaths& paths, std::string_view bsdName);
std::string RawDevicePath(std::string_view bsdName);

}  // namespace platform
