#include "platform/DeviceIdentity.h"

#include "platform/BlockDevices.h"
#include "platform/MediaFacts.h"

namespace platform {

namespace {

// A file name may hold any byte but "/" and NUL; a control character would
// break the line it is shown on.
std::string shown(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

}  // namespace

std::map<std::string, DeviceIdentity> IdentifyDevices(const SystemPaths& paths) {
  const std::vector<BlockDevice> devices = ListBlockDevices(paths);
  std::map<std::string, DeviceIdentity> identities;
  for (const BlockDevice& device : devices)
    identities[device.bsdName] = {KernelNodePath(device),
                                  device.isDiskImage() ? shown(device.loopBackingFile) : "",
                                  DescribeMedia(paths, device, devices).label};
  return identities;
}

}  // namespace platform
