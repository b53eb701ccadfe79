/*
 * Builds SystemPaths from the process environment or from a given variable map. A member-pointer
 * table ties each variable to one member, so both sources share a single loop. A variable that is
 * missing or empty keeps that member's default.
 */
#include "platform/SystemPaths.h"

#include <cstdlib>

namespace platform {

namespace {

constexpr std::pair<const char*, std::string SystemPaths::*> kVariables[] = {
    {"TOVRIN_SYSFS_ROOT", &SystemPaths::sysfsRoot},
    {"TOVRIN_DEV_ROOT", &SystemPaths::devRoot},
    {"TOVRIN_MOUNTINFO", &SystemPaths::mountInfo},
    {"TOVRIN_UDEV_DB", &SystemPaths::udevData}};

template <typename Lookup>
SystemPaths pathsFrom(Lookup lookup) {
  SystemPaths paths;
  for (const auto& [variable, member] : kVariables) {
    const char* value = lookup(variable);
    // An empty value counts as unset, so the default path stays.
    if (value && *value) paths.*member = value;
  }
  return paths;
}

}  // namespace

SystemPaths SystemPaths::FromEnvironment() { return pathsFrom(std::getenv); }

SystemPaths SystemPaths::FromVariables(const std::map<std::string, std::string>& variables) {
  // The returned pointer is the map entry's c_str, valid for as long as the map lives, which
  // covers the whole call.
  return pathsFrom([&](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  });
}

}  // namespace platform
