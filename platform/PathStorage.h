// Which block devices a path's file system is stored on, followed all the
// way down: a partition to its disk's partition, a device-mapper or md device
// to the devices it is built from (its "slaves"), a loop device to the file
// system of its backing file, and a file system with an anonymous device
// number (btrfs, say) to the source its mount names.
//
// Used to refuse an output folder that lies on the device being scanned:
// writing there would overwrite the very free space that holds the files.
#pragma once

#include "platform/BlockDevices.h"
#include "platform/SystemPaths.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DeviceNumber {
  unsigned major = 0;
  unsigned minor = 0;
};

// The device number of the file system that holds a path (stat's st_dev);
// nullopt when the path cannot be looked at.
std::optional<DeviceNumber> FileSystemNumberOf(const std::string& path);
using FileSystemNumberReader = std::function<std::optional<DeviceNumber>(const std::string& path)>;

// One kernel block device on the way down. `disk` is the whole disk of a
// partition, the device itself for anything else.
struct StorageNode {
  std::string kernelName;
  std::string disk;
  bool operator==(const StorageNode&) const = default;
};

struct PathStorage {
  // False when the path's file system could not be looked at: nothing is known.
  bool known = false;
  // Every block device the file system is stored on, top first; empty for a
  // file system on no block device (tmpfs, a network share).
  std::vector<StorageNode> nodes;
};

PathStorage StorageOfPath(const SystemPaths& paths, const std::string& path,
                          const FileSystemNumberReader& numberOf = FileSystemNumberOf);

// Whether writing into that storage writes onto the device: it is the device
// itself, one of its partitions (the device is a whole disk), or the whole
// disk the device is a partition of. Two partitions of one disk are apart.
bool StorageTouchesDevice(const PathStorage& storage, const BlockDevice& device);

}  // namespace platform
