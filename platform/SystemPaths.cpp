#include "platform/SystemPaths.h"

#include <cstdlib>

namespace platform {

static void overrideFrom(const char* variable, std::string& target) {
  const char* value = std::getenv(variable);
  if (value && *value) target = value;
}

SystemPaths SystemPaths::FromEnvironment() {
  SystemPaths paths;
  overrideFrom("TOVRIN_SYSFS_ROOT", paths.sysfsRoot);
  overrideFrom("TOVRIN_DEV_ROOT", paths.devRoot);
  overrideFrom("TOVRIN_MOUNTINFO", paths.mountInfo);
  overrideFrom("TOVRIN_UDEV_DB", paths.udevData);
  return paths;
}

}  // namespace platform
