#include "salvage/ExploreJobHost.h"

#include "platform/BlockDevices.h"
#include "salvage/ExploreTexts.h"

namespace salvage {

platform::ToolDevice ExploreToolDevice(const ExploreDevice& device) {
  const platform::SystemPaths paths = platform::SystemPaths::FromEnvironment();
  platform::ToolDevice node = platform::ToolDevicePath(paths, device.thedevice);
  if (!node.usable()) return node;
  // The name still stands for a device; it must still be the same one.
  const std::optional<platform::BlockDevice> now = platform::FindByBsdName(paths, device.thedevice);
  if (!now || now->sizeBytes != device.devsize)
    return {"", ExploreTexts::kText_DeviceChanged(device.thedevice)};
  return node;
}

}  // namespace salvage
