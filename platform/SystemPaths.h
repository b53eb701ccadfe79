// Where the platform layer reads the system's state. Every reader takes these
// paths, so tests can point the whole layer at a fixture tree; the programs
// take them from the environment (TOVRIN_SYSFS_ROOT, TOVRIN_DEV_ROOT,
// TOVRIN_MOUNTINFO, TOVRIN_UDEV_DB), falling back to the real locations.
#pragma once

#include <map>
#include <string>

namespace platform {

struct SystemPaths {
  std::string sysfsRoot = "/sys";
  std::string devRoot = "/dev";
  std::string mountInfo = "/proc/self/mountinfo";
  std::string udevData = "/run/udev/data";

  bool operator==(const SystemPaths&) const = default;

  static SystemPaths FromEnvironment();
  // As a program started with these environment variables reads them.
  static SystemPaths FromVariables(const std::map<std::string, std::string>& variables);
};

}  // namespace platform
