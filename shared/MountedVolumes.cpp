/*
 * Reads the mount table and block devices into a list of volumes, root first, and keeps the last
 * reading under a mutex for calls made at each redraw. readMounts always reads afresh and stores
 * what it read. keptMounts returns the stored copy unless it was forgotten or the system paths
 * from the environment have changed. IsMountPoint and VolumeBsdName read the table directly and
 * never touch the kept copy.
 */
#include "shared/MountedVolumes.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/BlockDevices.h"
#include "platform/MountTable.h"

namespace gVarnholtGlobals1 {

namespace {

struct Snapshot {
  // Members are initialised in declaration order, so paths is ready before the device list and the
  // mount table are read with it.
  platform::SystemPaths paths = platform::SystemPaths::FromEnvironment();
  std::vector<platform::BlockDevice> devices = platform::ListBlockDevices(paths);
  std::vector<platform::MountEntry> mounts = platform::ReadMountTable(paths);

  std::string deviceName(const platform::MountEntry& entry) const {
    const auto device = platform::MountedDevice(paths, entry, devices);
    return device ? device->bsdName : std::string();
  }
};

// What a panel paints from: the volumes and every mount point, as last read.
struct Mounts {
  std::vector<MountedVolume> volumes;
  std::vector<std::filesystem::path> mountPoints;
};

struct KeptMounts {
  std::mutex mutex;
  platform::SystemPaths paths;
  std::optional<Mounts> mounts;
};

KeptMounts& kept() {
  static KeptMounts mounts;
  return mounts;
}

bool isAmong(const std::filesystem::path& path, const std::vector<std::filesystem::path>& points) {
  return path == "/" || std::find(points.begin(), points.end(), path) != points.end();
}

Mounts readMounts() {
  const Snapshot now;
  // The root entry is put first with an empty name, so "/" is listed even when the table has no
  // root line; a later "/" line only fills in its name.
  Mounts read{{{"/", ""}}, {}};
  for (const platform::MountEntry& entry : now.mounts) {
    read.mountPoints.push_back(entry.mountPoint);
    const std::string name = now.deviceName(entry);
    // Mounts of no listed device get no volume entry but still count as mount points.
    if (entry.mountPoint == "/")
      read.volumes.front().bsdName = name;
    else if (!name.empty())
      read.volumes.push_back({entry.mountPoint, name});
  }
  KeptMounts& keeper = kept();
  const std::lock_guard<std::mutex> lock(keeper.mutex);
  keeper.paths = now.paths;
  keeper.mounts = read;
  return read;
}

Mounts keptMounts() {
  {
    KeptMounts& keeper = kept();
    const std::lock_guard<std::mutex> lock(keeper.mutex);
    if (keeper.mounts && keeper.paths == platform::SystemPaths::FromEnvironment())
      return *keeper.mounts;
  }
  return readMounts();
}

}  // namespace

std::vector<MountedVolume> MountedVolumes() { return readMounts().volumes; }

std::vector<MountedVolume> KeptMountedVolumes() { return keptMounts().volumes; }

void ForgetMountedVolumes() {
  KeptMounts& keeper = kept();
  const std::lock_guard<std::mutex> lock(keeper.mutex);
  keeper.mounts.reset();
}

bool IsMountPoint(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> points;
  for (const platform::MountEntry& entry :
       platform::ReadMountTable(platform::SystemPaths::FromEnvironment()))
    points.push_back(entry.mountPoint);
  return isAmong(path, points);
}

bool IsKeptMountPoint(const std::filesystem::path& path) {
  return isAmong(path, keptMounts().mountPoints);
}

std::string VolumeBsdName(const std::filesystem::path& mountPoint) {
  const Snapshot now;
  std::string name;
  for (const platform::MountEntry& entry : now.mounts)
    if (mountPoint == entry.mountPoint) name = now.deviceName(entry);
  return name;
}

}  // namespace gVarnholtGlobals1
