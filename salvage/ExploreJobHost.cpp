#include "salvage/ExploreJobHost.h"

#include "platform/BlockDevices.h"
#include "salvage/ExploreTexts.h"

namespace salvage {

platform::ToolDevice ExploreToolDevice(const ExploreDevice& device) {
  const platform::SystemPaths paths = platform::SystemPaths::FromEnvironment();
  platform::ToolDevice node = platform::ToolDevicePath(paths, device.bsdName);
  if (!node.usable()) return node;
  // The name still stands for a device; it must still be the same one.
  const std::optional<platform::BlockDevice> now = platform::FindByBsdName(paths, device.bsdName);
  if (!now || now->sizeBytes != device.size)
    return {"", ExploreTexts::kText_DeviceChanged(device.bsdName)};
  return node;
}

}  // namespace salvage
