// The texts of `diskutil info NAME` and `disktool -g NAME`.
#pragma once

#include "platform/SystemPaths.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "MS-DOS FAT32", "HFS+", "NTFS", "ExFAT", other kinds by their own name
// ("ext4"); "" when the kind is unknown.
std::string FileSystemDisplayName(const std::string& fsType, const std::string& fsVersion);

// The information of one device, including its "File System:" line when the
// kind is known; nullopt when the name is not valid or names no device.
std::optional<std::string> FormatDiskutilInfo(const SystemPaths& paths, std::string_view bsdName);

// The volume-encoding answer: "The volume encoding is 0" for a mounted HFS or
// HFS+ volume (names in the Mac Roman encoding), a line saying there is none
// otherwise; nullopt when the name is not valid or names no device.
std::optional<std::string> FormatVolumeEncoding(const SystemPaths& paths, std::string_view bsdName);

}  // namespace platform
