/*
 * Composes the text of a device's information listing and its volume-encoding answer. The inputs
 * are the listed block devices, the media facts that DescribeMedia derives and the first mount
 * found for the device. Both formatters list the devices anew, find the name with FindIn and
 * return nullopt when nothing matches. They then build aligned "label: value" lines with addLine.
 */
#include "platform/DiskutilOutput.h"

#include "platform/BlockDevices.h"
#include "platform/DeviceNames.h"
#include "platform/MediaFacts.h"
#include "platform/MountTable.h"

#include <algorithm>
#include <vector>

namespace platform {

// For example, "vfat" with version "FAT32" gives "MS-DOS FAT32", and with no version gives "MS-DOS
// FAT". Unknown kinds pass through unchanged, so an empty fsType gives "" and the caller drops the
// line.
std::string FileSystemDisplayName(const std::string& fsType, const std::string& fsVersion) {
  if (fsType == "vfat" || fsType == "msdos")
    return fsVersion.empty() ? "MS-DOS FAT" : "MS-DOS " + fsVersion;
  if (fsType == "hfsplus") return "HFS+";
  if (fsType == "hfs") return "HFS";
  if (fsType == "ntfs" || fsType == "ntfs3") return "NTFS";
  if (fsType == "exfat") return "ExFAT";
  return fsType;
}

static bool isHfs(const std::string& fsType) { return fsType == "hfs" || fsType == "hfsplus"; }

static void addLine(std::string& out, const std::string& label, const std::string& value) {
  std::string padded = "   " + label + ":";
  // Values start in column 29: "   Whole:" is 9 characters and is padded with spaces to 29. A
  // label longer than that still gets one space before its value.
  padded.resize(std::max<size_t>(padded.size() + 1, 29), ' ');
  out += padded + value + "\n";
}

std::optional<std::string> FormatDiskutilInfo(const SystemPaths& paths, std::string_view bsdName) {
  const std::vector<BlockDevice> devices = ListBlockDevices(paths);
  const BlockDevice* device = FindIn(devices, bsdName);
  if (!device) return std::nullopt;
  const MediaFacts facts = DescribeMedia(paths, *device, devices);
  const auto mount = FirstMountOf(paths, *device, devices);

  std::string out;
  addLine(out, "Device Identifier", device->bsdName);
  addLine(out, "Device Node", "/dev/" + device->bsdName);
  addLine(out, "Whole", device->isWhole() ? "Yes" : "No");
  // Names the whole disk by the device's diskSequence, for partitions and whole disks alike.
  addLine(out, "Part of Whole", FormatBsdName(device->diskSequence));
  addLine(out, "Device / Media Name", device->isDiskImage() ? "Disk Image" : facts.model);
  out += "\n";
  if (!facts.label.empty()) addLine(out, "Volume Name", facts.label);
  addLine(out, "Mounted", mount ? "Yes" : "No");
  if (mount) addLine(out, "Mount Point", mount->mountPoint);
  out += "\n";
  // A whole disk shows its partition scheme here, while a partition shows its type name under
  // another label.
  if (!facts.content.empty())
    addLine(out, device->isWhole() ? "Content (IOContent)" : "Partition Type", facts.content);
  const std::string fileSystem = FileSystemDisplayName(facts.fsType, facts.fsVersion);
  if (!fileSystem.empty()) addLine(out, "File System", fileSystem);
  out += "\n";
  // The count of 512-byte units uses integer division, so any remainder is dropped.
  addLine(out, "Total Size",
          std::to_string(device->sizeBytes) + " Bytes (exactly " +
              std::to_string(device->sizeBytes / 512) + " 512-Byte-Units)");
  addLine(out, "Device Block Size", std::to_string(device->logicalBlockSize) + " Bytes");
  addLine(out, "Read-Only Media", device->readOnly ? "Yes" : "No");
  addLine(out, "Removable Media",
          device->removable || device->isDiskImage() ? "Removable" : "Fixed");
  return out;
}

std::optional<std::string> FormatVolumeEncoding(const SystemPaths& paths,
                                                std::string_view bsdName) {
  const std::vector<BlockDevice> devices = ListBlockDevices(paths);
  const BlockDevice* device = FindIn(devices, bsdName);
  if (!device) return std::nullopt;
  const auto mount = FirstMountOf(paths, *device, devices);
  // An unmounted device gets a sentence rather than nullopt.
  if (!mount) return device->bsdName + " has no mounted volume\n";
  // An HFS kind reported by either the media facts or the mount entry is enough.
  if (isHfs(DescribeMedia(paths, *device, devices).fsType) || isHfs(mount->fileSystem))
    return std::string("The volume encoding is 0\n");
  return device->bsdName + ": the volume has no text encoding\n";
}

}  // namespace platform
