// The kernel's mount table (/proc/self/mountinfo) and which listed block
// device each mount comes from.
#pragma once

#include "platform/BlockDevices.h"
#include "platform/SystemPaths.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MountEntry {
  unsigned major = 0;
  unsigned minor = 0;
  std::string mountPoint;    // escapes decoded
  std::string mountOptions;  // per-mount options ("rw,nosuid")
  std::string fsType;      // as the kernel names it: "vfat", "fuseblk.vfat"
  std::string fileSystem;  // what the volume is: fsType, a FUSE mount's subtype ("vfat")
  std::string source;      // escapes decoded
  std::string superOptions;
};

std::vector<MountEntry> ParseMountInfo(std::string_view text);
std::vector<MountEntry> ReadMountTable(const SystemPaths& paths);

// The kernel's octal escapes ("\040" for a blank) decoded; escapes of
// control characters (line ends) are kept as written, so a decoded text is
// always one line.
std::string DecodeMountEscapes(std::string_view text);

// The listed device a mount comes from: by device number, else by the node
// its source names.
std::optional<BlockDevice> MountedDevice(const SystemPaths& paths, const MountEntry& entry,
                                         const std::vector<BlockDevice>& devices);

// The kernel name of the node a mount's source names ("/dev/mapper/x" that
// links to "dm-0" gives "dm-0"); "" for a source that is no "/dev/" node.
std::string SourceKernelName(const SystemPaths& paths, const std::string& source);

// The first mount of a device, if any.
std::optional<MountEntry> FirstMountOf(const SystemPaths& paths, const BlockDevice& device,
                                       const std::vector<BlockDevice>& devices);

}  // namespace platform
