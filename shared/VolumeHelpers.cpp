/*
 * Answers volume questions: maps list positions and device names to mounted roots, reads sizes
 * with statvfs, and names a file system from ioreg and diskutil output. A device name reaches a
 * command line only after the validity check and bash quoting.
 */
#include "shared/VolumeHelpers.h"

#include <sys/statvfs.h>

#include "framework/Shell.h"
#include "base/Text.h"
#include "platform/DeviceNames.h"
#include "shared/MountedVolumes.h"
#include "shared/StringHelpers.h"

namespace gVarnholtGlobals1 {

namespace {

std::optional<struct statvfs> volumeStatus(const fw::FolderItem& item) {
  struct statvfs status {};
  if (statvfs(item.Path().c_str(), &status) != 0) return std::nullopt;
  return status;
}

// The I/O Registry property block of the device, cut down to the lines
// that hold `property`. The device's "BSD Name" line is matched whole.
std::string ioregProperty(fw::Shell& shell, std::string_view bsdName,
                          std::string_view firstMatchOnly, std::string_view property) {
  const std::string nameLine = "\"BSD Name\" = \"" + std::string(bsdName) + "\"";
  // Keeps 25 lines around the device's line, narrows them with the "| }" and "| {" markers, then
  // keeps the property lines; "-m 1 " stops the first grep after one match.
  shell.Execute("ioreg -w 0 -c IOMedia |grep -A 25 -B 25 " + std::string(firstMatchOnly) +
                "-F -e " + Str_EscapeChars(nameLine) +
                "|grep -B 40 \\|\\ \\}|grep -A 40 \\|\\ \\{|grep " + std::string(property));
  return shell.Result();
}

MaybeItem volumeOf(const std::vector<MountedVolume>& volumes, std::string_view bsdName) {
  for (const MountedVolume& volume : volumes) {
    fw::Thread::Yield();
    // Volumes without a device name are skipped, the mount point must still exist, and the first
    // match in list order wins.
    if (!volume.bsdName.empty() && tovrin::eqNoCase(volume.bsdName, bsdName) &&
        fw::FolderItem(volume.mountPoint).Exists())
      return fw::FolderItem(volume.mountPoint);
  }
  return std::nullopt;
}

bool isHfsPartitionType(std::string_view type) {
  return tovrin::eqNoCase(type, "Apple_HFS") ||
         tovrin::eqNoCase(type, "48465300-0000-11AA-AA11-00306543ECAC");
}

}  // namespace

MaybeItem FS_VolumeFolderItem(int32_t index) {
  const std::vector<MountedVolume> volumes = MountedVolumes();
  if (index < 0 || static_cast<size_t>(index) >= volumes.size()) return std::nullopt;
  fw::FolderItem volume(volumes[index].mountPoint);
  if (!volume.Exists()) return std::nullopt;
  return volume;
}

MaybeItem FS_FindVolume(std::string_view bsdName) { return volumeOf(MountedVolumes(), bsdName); }

MaybeItem FS_FindKeptVolume(std::string_view bsdName) {
  return volumeOf(KeptMountedVolumes(), bsdName);
}

uint64_t FS_GetTotalSpace(const MaybeItem& item) {
  if (!item) return 0;
  // Total space is read at the item's root, free space at the item itself; statvfs reports the
  // file system holding either path.
  const auto status = volumeStatus(*FS_GetRoot(item));
  return status ? static_cast<uint64_t>(status->f_blocks) * status->f_frsize : 0;
}

double FS_GetFreeSpace(const MaybeItem& item) {
  if (!item) return 0;
  const auto status = volumeStatus(*item);
  // f_bavail leaves out the blocks reserved for the superuser.
  return status ? static_cast<double>(status->f_bavail) * status->f_frsize : 0;
}

std::string FS_GetVolumeFormat(std::string_view bsdName) {
  // The name goes into command lines: only a device name, and quoted.
  if (!platform::IsValidBsdName(bsdName)) return {};
  fw::Shell shell;
  const std::string leaf = ioregProperty(shell, bsdName, "", "Leaf");
  // Only the first line of the Leaf result is tested for "Yes".
  if (!tovrin::InStr(tovrin::NthField(leaf, "\r", 1), "Yes")) return {};

  const std::string hint = ioregProperty(shell, bsdName, "-m 1 ", "Content\\ Hint");
  // The Content Hint value after " = " is stripped of quotes and blanks, then matched as an HFS
  // partition type.
  if (isHfsPartitionType(tovrin::Trim(tovrin::ReplaceAll(tovrin::NthField(hint, " = ", 2), "\"", ""))))
    return "applehfs";

  // Otherwise the diskutil "File System:" line decides, tested in this order; e.g. "MS-DOS FAT32"
  // gives "msdos".
  shell.Execute("diskutil info " + Str_EscapeChars(bsdName) + "|grep File\\ System\\:");
  const std::string& kind = shell.Result();
  if (tovrin::InStr(kind, "MS-DOS")) return "msdos";
  if (tovrin::InStr(kind, "NTFS")) return "ntfs";
  if (tovrin::InStr(kind, "HFS+")) return "applehfs";
  return {};
}

// "disk2" splits at "s" into two fields and "disk2s1" into three; a name with no "s" gives one
// field and so also counts as a partition.
bool FS_IsPartition(std::string_view bsdName) { return tovrin::CountFields(bsdName, "s") != 2; }

std::string FS_WindowsGetDriveType(const MaybeItem&) { return "Unknown"; }
std::string FS_WindowsGetVolumeName(const MaybeItem&) { return {}; }
std::string FS_WindowsGetVolumeSerial(const MaybeItem&) { return {}; }

}  // namespace gVarnholtGlobals1
