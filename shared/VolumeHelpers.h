// gVarnholtGlobals1: the mounted volumes, their sizes, and a device's
// file-system kind. Device names are the program's ("disk2", "disk2s1").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/FileSystemHelpers.h"

namespace gVarnholtGlobals1 {

// Volume i of the program's volume list (MountedVolumes), or nullopt when
// there is none or its root does not exist.
MaybeItem FS_VolumeFolderItem(int32_t index);
// The mounted volume of a device (letter case ignored), or nullopt.
MaybeItem FS_FindVolume(std::string_view bsdName);
// The same among the volumes as last read (KeptMountedVolumes): for painting.
MaybeItem FS_FindKeptVolume(std::string_view bsdName);

uint64_t FS_GetTotalSpace(const MaybeItem& item);  // bytes of the item's volume; 0 for nullopt
double FS_GetFreeSpace(const MaybeItem& item);     // bytes free to the user; 0 for nullopt

// "applehfs", "msdos", "ntfs", or "" (not recognised, not a leaf medium, or
// not a valid device name), read from `ioreg` and `diskutil`.
std::string FS_GetVolumeFormat(std::string_view bsdName);

// True for a partition's name ("disk2s1"), false for a whole disk's.
bool FS_IsPartition(std::string_view bsdName);

std::string FS_WindowsGetDriveType(const MaybeItem& item);     // "Unknown"
std::string FS_WindowsGetVolumeName(const MaybeItem& item);    // ""
std::string FS_WindowsGetVolumeSerial(const MaybeItem& item);  // ""

}  // namespace gVarnholtGlobals1
