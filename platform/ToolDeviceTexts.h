// Why a device cannot be handed to the scanning tools, localisable as the
// program's other texts are ("ToolDeviceTexts." and the function's name).
// "%1" in a text stands for the device name.
#pragma once

#include <string>

namespace ToolDeviceTexts {

std::string kText_NotADeviceName();
std::string kText_NoLongerAttached(const std::string& device);
std::string kText_UnusualNodePath(const std::string& device);

}  // namespace ToolDeviceTexts
