// The device node that a scanning tool is given for one of the program's
// device names. The tools open exactly the path they are given, so every
// source line, block-map argument and archive source takes its path from
// here: a valid name of an attached device, whose node path holds only
// characters that pass unchanged through a command line and through the
// tools' "//"-terminated path arguments.
#pragma once

#include "platform/SystemPaths.h"

#include <string>
#include <string_view>

namespace platform {

struct ToolDevice {
  std::string path;     // "/dev/sdb2"; empty when refused
  std::string refusal;  // why the device cannot be used, for the user; empty when usable
  bool usable() const { return refusal.empty(); }
};

ToolDevice ToolDevicePath(const SystemPaths& paths, std::string_view bsdName);
ToolDevice ToolDevicePath(std::string_view bsdName);

}  // namespace platform
