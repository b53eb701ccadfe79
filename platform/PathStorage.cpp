#include "platform/PathStorage.h"

#include "base/FolderNames.h"
#include "platform/FileReading.h"
#include "platform/MountTable.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// A stack of devices and image files deeper than this is a loop (an image
// that lies inside itself through another loop device), not a real stack.
constexpr int kMaxDepth = 16;

struct KernelDevice {
  std::string name;
  std::string disk;    // the whole disk for a partition, else the name
  std::string folder;  // its sysfs folder
};

bool numberMatches(const std::string& folder, const DeviceNumber& number) {
  return ReadAttribute(folder + "/dev") ==
         std::to_string(number.major) + ":" + std::to_string(number.minor);
}

// Every kernel block device is a folder under <sysfs>/block, a partition a
// folder inside its disk's folder.
std::optional<KernelDevice> deviceByNumber(const SystemPaths& paths, const DeviceNumber& number) {
  const std::string block = paths.sysfsRoot + "/block";
  for (const std::string& disk : tovrin::ListFolder(block)) {
    const std::string diskFolder = block + "/" + disk;
    if (numberMatches(diskFolder, number)) return KernelDevice{disk, disk, diskFolder};
    for (const std::string& entry : tovrin::ListFolder(diskFolder)) {
      const std::string folder = diskFolder + "/" + entry;
      if (PathExists(folder + "/partition") && numberMatches(folder, number))
        return KernelDevice{entry, disk, folder};
    }
  }
  return std::nullopt;
}

std::optional<KernelDevice> deviceByName(const SystemPaths& paths, const std::string& name) {
  const std::string block = paths.sysfsRoot + "/block";
  for (const std::string& disk : tovrin::ListFolder(block)) {
    const std::string diskFolder = block + "/" + disk;
    if (disk == name) return KernelDevice{disk, disk, diskFolder};
    if (PathExists(diskFolder + "/" + name + "/partition"))
      return KernelDevice{name, disk, diskFolder + "/" + name};
  }
  return std::nullopt;
}

class Walk {
 public:
  Walk(const SystemPaths& paths, const FileSystemNumberReader& numberOf)
      : paths_(paths), numberOf_(numberOf) {}

  // False when some part of the way could not be looked at.
  bool fromPath(const std::string& path, int depth) {
    if (depth > kMaxDepth) return false;
    const auto number = numberOf_(path);
    if (!number) return false;
    if (auto device = deviceByNumber(paths_, *number)) return fromDevice(*device, depth);
    // An anonymous number: the mount's source names the device, if any.
    for (const MountEntry& entry : ReadMountTable(paths_)) {
      if (entry.major != number->major || entry.minor != number->minor) continue;
      const std::string kernelName = SourceKernelName(paths_, entry.source);
      if (kernelName.empty()) return true;  // tmpfs, a network share: on no block device
      const auto device = deviceByName(paths_, kernelName);
      return device ? fromDevice(*device, depth) : false;
    }
    return true;  // a file system the mount table does not list: proc, sysfs and the like
  }

  const std::vector<StorageNode>& nodes() const { return nodes_; }

 private:
  bool fromDevice(const KernelDevice& device, int depth) {
    if (depth > kMaxDepth) return false;
    const StorageNode node{device.name, device.disk};
    if (std::find(nodes_.begin(), nodes_.end(), node) != nodes_.end()) return true;
    nodes_.push_back(node);
    bool complete = true;
    // Device-mapper and md devices are built from their slaves.
    for (const std::string& slave : tovrin::ListFolder(device.folder + "/slaves")) {
      const auto lower = deviceByName(paths_, slave);
      complete = (lower && fromDevice(*lower, depth + 1)) && complete;
    }
    // A loop device (or a partition of one) stores its blocks in its backing file.
    const std::string backing =
        ReadAttribute(paths_.sysfsRoot + "/block/" + device.disk + "/loop/backing_file");
    if (!backing.empty()) complete = fromPath(backing, depth + 1) && complete;
    return complete;
  }

  const SystemPaths& paths_;
  const FileSystemNumberReader& numberOf_;
  std::vector<StorageNode> nodes_;
};

}  // namespace

std::optional<DeviceNumber> FileSystemNumberOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return DeviceNumber{major(info.st_dev), minor(info.st_dev)};
}

PathStorage StorageOfPath(const SystemPaths& paths, const std::string& path,
                          const FileSystemNumberReader& numberOf) {
  Walk walk(paths, numberOf);
  PathStorage storage;
  storage.known = walk.fromPath(path, 0);
  storage.nodes = walk.nodes();
  return storage;
}

bool StorageTouchesDevice(const PathStorage& storage, const BlockDevice& device) {
  for (const StorageNode& node : storage.nodes) {
    if (node.kernelName == device.kernelName) return true;
    if (device.isWhole() && node.disk == device.kernelName) return true;
    if (!device.isWhole() && node.kernelName == device.diskKernelName) return true;
  }
  return false;
}

}  // namespace platform
