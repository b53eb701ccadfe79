/*
 * Lists the kernel's block devices from sysfs: each whole disk under <sysfs>/block with a disk
 * sequence and nonzero size, followed by its partitions found in subfolders of the disk's folder.
 * ListBlockDevices puts that reading behind a cache shared by the whole process and keyed by sysfs
 * root, which only stores listings while a OneListingOfTheDevices object lives. Each Find function
 * searches one such listing. The node path helpers turn kernel names into device node paths.
 */
#include "platform/BlockDevices.h"

#include "platform/DeviceNames.h"
#include "platform/BurstAnswers.h"
#include "base/FolderNames.h"
#include "platform/FileReading.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

bool BlockDevice::isDiskImage() const {
  // A loop disk whose backing file lies under /dev/ is backed by another device, not by an image.
  return !loopBackingFile.empty() && loopBackingFile.rfind("/dev/", 0) != 0;
}

static bool isRamDisk(const std::string& kernelName) {
  // A prefix match, so ram0 and zram1 are both skipped.
  return kernelName.rfind("ram", 0) == 0 || kernelName.rfind("zram", 0) == 0;
}

// "8:17" from the "dev" attribute.
static void readDeviceNumber(const std::string& folder, BlockDevice& device) {
  const std::string dev = ReadAttribute(folder + "/dev");
  // "8:17" gives major 8 and minor 17; without a colon both stay 0.
  const size_t colon = dev.find(':');
  if (colon == std::string::npos) return;
  device.major = static_cast<unsigned>(std::strtoul(dev.substr(0, colon).c_str(), nullptr, 10));
  device.minor = static_cast<unsigned>(std::strtoul(dev.substr(colon + 1).c_str(), nullptr, 10));
}

static std::optional<BlockDevice> readWholeDisk(const SystemPaths& paths,
                                                const std::string& kernelName) {
  if (isRamDisk(kernelName)) return std::nullopt;
  BlockDevice disk;
  disk.kernelName = disk.diskKernelName = kernelName;
  disk.sysfsFolder = paths.sysfsRoot + "/block/" + kernelName;
  const auto sequence = ReadNumber(disk.sysfsFolder + "/diskseq");
  const auto sectors = ReadNumber(disk.sysfsFolder + "/size");
  // Disks without a diskseq attribute or with size 0 are not listed.
  if (!sequence || !sectors || *sectors == 0) return std::nullopt;
  disk.diskSequence = *sequence;
  disk.bsdName = FormatBsdName(*sequence);
  // sysfs counts size in 512-byte sectors, so 2,000,000 sectors gives 1,024,000,000 bytes.
  disk.sizeBytes = *sectors * 512;
  readDeviceNumber(disk.sysfsFolder, disk);
  disk.logicalBlockSize = static_cast<unsigned>(
      ReadNumber(disk.sysfsFolder + "/queue/logical_block_size").value_or(512));
  disk.readOnly = ReadAttribute(disk.sysfsFolder + "/ro") == "1";
  disk.removable = ReadAttribute(disk.sysfsFolder + "/removable") == "1";
  disk.loopBackingFile = ReadAttribute(disk.sysfsFolder + "/loop/backing_file");
  return disk;
}

// The kernel names a disk's partitions after it ("sdb2", "loop0p1"); the
// disk's other entries (queue, holders, stat, ...) are never read, which keeps
// a listing from opening two files for each of them.
static bool isPartitionName(const std::string& entry, const BlockDevice& disk) {
  return entry.size() > disk.kernelName.size() && entry.rfind(disk.kernelName, 0) == 0;
}

static std::vector<BlockDevice> readPartitions(const BlockDevice& disk) {
  std::vector<BlockDevice> partitions;
  // Any entry that passes the name test but has no nonzero partition number or size is skipped.
  for (const std::string& entry : tovrin::ListFolder(disk.sysfsFolder)) {
    if (!isPartitionName(entry, disk)) continue;
    const std::string folder = disk.sysfsFolder + "/" + entry;
    const auto number = ReadNumber(folder + "/partition");
    const auto sectors = ReadNumber(folder + "/size");
    if (!number || *number == 0 || !sectors || *sectors == 0) continue;
    // Starting from a copy of the disk lets the partition inherit diskKernelName, diskSequence,
    // removable and loopBackingFile.
    BlockDevice part = disk;
    part.kernelName = entry;
    part.sysfsFolder = folder;
    part.partition = static_cast<unsigned>(*number);
    part.bsdName = FormatBsdName(disk.diskSequence, part.partition);
    part.sizeBytes = *sectors * 512;
    part.startBytes = ReadNumber(folder + "/start").value_or(0) * 512;
    readDeviceNumber(folder, part);
    // A partition is read-only when either it or its disk is.
    part.readOnly = disk.readOnly || ReadAttribute(folder + "/ro") == "1";
    partitions.push_back(std::move(part));
  }
  // Sorting by number puts sdb2 before sdb10, whatever order the folder listing gives.
  std::sort(partitions.begin(), partitions.end(),
            [](const BlockDevice& a, const BlockDevice& b) { return a.partition < b.partition; });
  return partitions;
}

std::vector<BlockDevice> ReadBlockDevices(const SystemPaths& paths) {
  std::vector<BlockDevice> disks;
  for (const std::string& name : tovrin::ListFolder(paths.sysfsRoot + "/block"))
    if (auto disk = readWholeDisk(paths, name)) disks.push_back(std::move(*disk));
  std::sort(disks.begin(), disks.end(), [](const BlockDevice& a, const BlockDevice& b) {
    return a.diskSequence < b.diskSequence;
  });

  std::vector<BlockDevice> all;
  for (const BlockDevice& disk : disks) {
    all.push_back(disk);
    for (BlockDevice& part : readPartitions(disk)) all.push_back(std::move(part));
  }
  return all;
}

// The listings kept while a OneListingOfTheDevices lives, by sysfs root.
static BurstAnswers<std::vector<BlockDevice>>& keptListings() {
  // A function-local static, constructed on first use and shared by every caller in the process.
  static BurstAnswers<std::vector<BlockDevice>> kept;
  return kept;
}

OneListingOfTheDevices::OneListingOfTheDevices() { keptListings().beginBurst(); }

OneListingOfTheDevices::~OneListingOfTheDevices() { keptListings().endBurst(); }

std::vector<BlockDevice> ListBlockDevices(const SystemPaths& paths) {
  // Outside a burst nothing is stored, so this finds nothing and sysfs is read afresh.
  if (auto kept = keptListings().find(paths.sysfsRoot)) return std::move(*kept);
  // Read unlocked, as other threads list meanwhile; the first listing kept wins.
  return keptListings().keep(paths.sysfsRoot, ReadBlockDevices(paths));
}

template <typename Match>
static std::optional<BlockDevice> findDevice(const SystemPaths& paths, Match match) {
  // Each lookup lists once, or reuses the burst's listing, and returns the first match.
  for (BlockDevice& device : ListBlockDevices(paths))
    if (match(device)) return std::move(device);
  return std::nullopt;
}

std::optional<BlockDevice> FindByBsdName(const SystemPaths& paths, std::string_view bsdName) {
  // Invalid names are rejected without reading sysfs.
  if (!IsValidBsdName(bsdName)) return std::nullopt;
  return findDevice(paths, [&](const BlockDevice& d) { return d.bsdName == bsdName; });
}

std::optional<BlockDevice> FindByKernelName(const SystemPaths& paths, std::string_view kernelName) {
  return findDevice(paths, [&](const BlockDevice& d) { return d.kernelName == kernelName; });
}

std::optional<BlockDevice> FindByNumber(const SystemPaths& paths, unsigned major, unsigned minor) {
  // A device whose dev attribute could not be read keeps 0:0, so asking for 0:0 can match it.
  return findDevice(paths,
                    [&](const BlockDevice& d) { return d.major == major && d.minor == minor; });
}

const BlockDevice* FindIn(const std::vector<BlockDevice>& devices, std::string_view bsdName) {
  // The pointer points into the given vector and is only valid while that vector is unchanged.
  for (const BlockDevice& device : devices)
    if (device.bsdName == bsdName) return &device;
  return nullptr;
}

std::vector<BlockDevice> PartitionsOf(const std::vector<BlockDevice>& all,
                                      const BlockDevice& disk) {
  std::vector<BlockDevice> partitions;
  for (const BlockDevice& device : all)
    if (!device.isWhole() && device.diskKernelName == disk.kernelName) partitions.push_back(device);
  return partitions;
}

// sysfs writes "/" in a node's name as "!" (cciss!c0d0 is /dev/cciss/c0d0).
static std::string nodeName(std::string kernelName) {
  std::replace(kernelName.begin(), kernelName.end(), '!', '/');
  return kernelName;
}

std::string DeviceNodePath(const SystemPaths& paths, const BlockDevice& device) {
  return paths.devRoot + "/" + nodeName(device.kernelName);
}

std::string DiskNodePath(const SystemPaths& paths, const BlockDevice& device) {
  return paths.devRoot + "/" + nodeName(device.diskKernelName);
}

// Ignores the paths' device root, unlike DeviceNodePath.
std::string KernelNodePath(const BlockDevice& device) { return "/dev/" + nodeName(device.kernelName); }

std::string RawDevicePath(const SystemPaths& paths, std::string_view bsdName) {
  const auto device = FindByBsdName(paths, bsdName);
  // An empty string when no listed device has that name.
  return device ? DeviceNodePath(paths, *device) : "";
}

std::string RawDevicePath(std::string_view bsdName) {
  return RawDevicePath(SystemPaths::FromEnvironment(), bsdName);
}

}  // namespace platform
