#include "platform/ToolDevice.h"

#include "platform/BlockDevices.h"
#include "platform/DeviceNames.h"

namespace platform {

namespace {

// Kernel node names are letters, digits and a few marks ("nvme0n1p2",
// "dm-0", "cciss/c0d0"); anything else, or a "//" that would end a tool's
// path argument early, is refused rather than quoted.
bool plainNodePath(std::string_view path) {
  if (path.empty() || path.find("//") != std::string_view::npos) return false;
  for (const char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

ToolDevice ToolDevicePath(const SystemPaths& paths, std::string_view bsdName) {
  if (!IsValidBsdName(bsdName)) return {"", "This is not a device name that can be scanned."};
  const std::string name(bsdName);
  const std::string node = RawDevicePath(paths, bsdName);
  if (node.empty())
    return {"",
            "The device " + name + " is no longer attached. Connect it again, then start over."};
  if (!plainNodePath(node))
    return {
        "",
        "The device " + name +
            " cannot be given to the scanning tools: its device path holds unusual characters."};
  return {node, ""};
}

ToolDevice ToolDevicePath(std::string_view bsdName) {
  return ToolDevicePath(SystemPaths::FromEnvironment(), bsdName);
}

}  // namespace platform
