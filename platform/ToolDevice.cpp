/*
 * Resolves one of the program's device names to a node path the scanning tools can be given, or to
 * a refusal text for the user. ToolDevicePath checks the name, finds the attached device, takes
 * its node path and refuses unusual characters. RunDevice keeps the last result and, on each later
 * Node(), compares the device's sysfs attributes with the kept ones before looking it up again.
 */
#include "platform/ToolDevice.h"

#include "platform/DeviceNames.h"
#include "platform/FileReading.h"
#include "platform/ToolDeviceTexts.h"

namespace platform {

namespace {

// Kernel node names are letters, digits and a few marks ("nvme0n1p2",
// "dm-0", "cciss/c0d0"); anything else, or a "//" that would end a tool's
// path argument early, is refused rather than quoted.
bool plainNodePath(std::string_view path) {
  // An empty path is refused, and so is any "//", even when every character is allowed.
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
  // The checks run in order (valid name, attached device with a node path, plain characters), and
  // the first failure's text is returned.
  if (!IsValidBsdName(bsdName)) return {"", ToolDeviceTexts::kText_NotADeviceName()};
  const std::string name(bsdName);
  std::optional<BlockDevice> device = FindByBsdName(paths, bsdName);
  const std::string node = device ? DeviceNodePath(paths, *device) : "";
  if (node.empty()) return {"", ToolDeviceTexts::kText_NoLongerAttached(name)};
  if (!plainNodePath(node)) return {"", ToolDeviceTexts::kText_UnusualNodePath(name)};
  // The found device is kept so that RunDevice::stillTheSame can compare it later.
  return {node, "", std::move(device)};
}

ToolDevice ToolDevicePath(std::string_view bsdName) {
  return ToolDevicePath(SystemPaths::FromEnvironment(), bsdName);
}

ToolDevice RunDevice::Node() {
  // A fresh look-up happens when nothing is kept, when the kept result was a refusal, or when the
  // device changed, so a refusal is never reused.
  if (!node_ || !node_->usable() || !stillTheSame()) node_ = lookUp_();
  return *node_;
}

bool RunDevice::stillTheSame() const {
  // A result without a device never counts as the same device.
  if (!node_->device) return false;
  const BlockDevice& device = *node_->device;
  // A partition's sysfs folder sits inside its disk's folder, so cutting the last component, as in
  // ".../block/sdb/sdb2" to ".../block/sdb", reaches the folder that holds diskseq.
  const std::string diskFolder = device.isWhole()
                                     ? device.sysfsFolder
                                     : device.sysfsFolder.substr(0, device.sysfsFolder.rfind('/'));
  // The size attribute counts 512-byte sectors: a 1 GiB device of 1073741824 bytes must read
  // 2097152. All three values must match.
  return ReadNumber(diskFolder + "/diskseq") == device.diskSequence &&
         ReadAttribute(device.sysfsFolder + "/dev") ==
             std::to_string(device.major) + ":" + std::to_string(device.minor) &&
         ReadNumber(device.sysfsFolder + "/size") == device.sizeBytes / 512;
}

}  // namespace platform
