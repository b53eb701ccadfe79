#include "shared/MountedVolumes.h"

#include <mutex>
#include <optional>

#include "platform/BlockDevices.h"
#include "platform/MountTable.h"

namespace gVarnholtGlobals1 {

namespace {

struct Snapshot {
  platform::SystemPaths paths = platform::SystemPaths::FromEnvironment();
  std::vector<platform::BlockDevice> devices = platform::ListBlockDevices(paths);
  std::vector<platform::MountEntry> mounts = platform::ReadMountTable(paths);

  std::string deviceName(const platform::MountEntry& entry) const {
    const auto device = platform::MountedDevice(paths, entry, devices);
    return device ? device->bsdName : std::string();
  }
};

struct KeptVolumes {
  std::mutex mutex;
  platform::SystemPaths paths;
  std::optional<std::vector<MountedVolume>> volumes;
};

KeptVolumes& kept() {
  static KeptVolumes volumes;
  return volumes;
}

}  // namespace

std::vector<MountedVolume> MountedVolumes() {
  const Snapshot now;
  std::vector<MountedVolume> volumes{{"/", ""}};
  for (const platform::MountEntry& entry : now.mounts) {
    const std::string name = now.deviceName(entry);
    if (entry.mountPoint == "/")
      volumes.front().bsdName = name;
    else if (!name.empty())
      volumes.push_back({entry.mountPoint, name});
  }
  KeptVolumes& keeper = kept();
  const std::lock_guard<std::mutex> lock(keeper.mutex);
  keeper.paths = now.paths;
  keeper.volumes = volumes;
  return volumes;
}

std::vector<MountedVolume> KeptMountedVolumes() {
  {
    KeptVolumes& keeper = kept();
    const std::lock_guard<std::mutex> lock(keeper.mutex);
    if (keeper.volumes && keeper.paths == platform::SystemPaths::FromEnvironment())
      return *keeper.volumes;
  }
  return MountedVolumes();
}

void ForgetMountedVolumes() {
  KeptVolumes& keeper = kept();
  const std::lock_guard<std::mutex> lock(keeper.mutex);
  keeper.volumes.reset();
}

bool IsMountPoint(const std::filesystem::path& path) {
  if (path == "/") return true;
  for (const platform::MountEntry& entry :
       platform::ReadMountTable(platform::SystemPaths::FromEnvironment()))
    if (path == entry.mountPoint) return true;
  return false;
}

std::string VolumeBsdName(const std::filesystem::path& mountPoint) {
  const Snapshot now;
  std::string name;
  for (const platform::MountEntry& entry : now.mounts)
    if (mountPoint == entry.mountPoint) name = now.deviceName(entry);
  return name;
}

}  // namespace gVarnholtGlobals1
