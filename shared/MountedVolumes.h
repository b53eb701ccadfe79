// The mounted volumes as the program sees them: the root file system first,
// then every mount of a listed disk or partition, in the kernel's mount
// order.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace gVarnholtGlobals1 {

struct MountedVolume {
  std::filesystem::path mountPoint;
  std::string bsdName;  // "" when the volume is not on a listed device
};

// Read afresh on every call; what was read is kept for KeptMountedVolumes.
std::vector<MountedVolume> MountedVolumes();

// The volumes as last read, for what is drawn again and again (a window's
// panel): read afresh only when nothing was read since ForgetMountedVolumes
// (the device watcher calls it when the devices or the mounts changed) or
// since the system's paths (TOVRIN_*) changed.
std::vector<MountedVolume> KeptMountedVolumes();
void ForgetMountedVolumes();

// True for "/" and for every mount point of the kernel's mount table.
bool IsMountPoint(const std::filesystem::path& path);
// The same from the mount table as last read (kept with KeptMountedVolumes).
bool IsKeptMountPoint(const std::filesystem::path& path);

// The device name of the volume mounted at `mountPoint` (the newest mount
// there), or "".
std::string VolumeBsdName(const std::filesystem::path& mountPoint);

}  // namespace gVarnholtGlobals1
