#include "explore/ExploreJobHost.h"

#include "explore/ExploreTexts.h"
#include "devices/DriveTexts.h"

namespace explore {

platform::ToolDevice ExploreToolDevice(const ExploreDevice& device) {
  platform::ToolDevice node = platform::ToolDevicePath(device.thedevice);
  if (!node.usable()) return node;
  // The name still stands for a device; it must still be the same one.
  if (!node.device || node.device->sizeBytes != device.devsize)
    return {"", ExploreTexts::kText_DeviceChanged(gDriveFunctions::DeviceWords(device.thedevice))};
  return node;
}

}  // namespace explore
