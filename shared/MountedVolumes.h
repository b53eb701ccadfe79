// The mounted volumes as the program sees them: the root file system first,
// then every mount of a listed disk or partition, in the kernel's mount
// order. Read afresh on every call.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace gVarnholtGlobals1 {

struct MountedVolume {
  std::filesystem::path mountPoint;
  std::string bsdName;  // "" when the volume is not on a listed device
};

std::vector<MountedVolume> MountedVolumes();

// True for "/" and for every mount point of the kernel's mount table.
bool IsMountPoint(const std::filesystem::path& path);

// The device name of the volume mounted at `mountPoint` (the newest mount
// there), or "".
std::string VolumeBsdName(const std::filesystem::path& mountPoint);

}  // namespace gVarnholtGlobals1
