// The device node that a scanning tool is given for one of the program's
// device names. The tools open exactly the path they are given, so every
// source line, block-map argument and archive source takes its path from
// here: a valid name of an attached device, whose node path holds only
// characters that pass unchanged through a command line and through the
// tools' "//"-terminated path arguments.
#pragma once

#include "platform/BlockDevices.h"
#include "platform/SystemPaths.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct ToolDevice {
  std::string path;     // "/dev/sdb2"; empty when refused
  std::string refusal;  // why the device cannot be used, for the user; empty when usable
  std::optional<BlockDevice> device = std::nullopt;  // the device found, when usable
  bool usable() const { return refusal.empty(); }
};

ToolDevice ToolDevicePath(const SystemPaths& paths, std::string_view bsdName);
ToolDevice ToolDevicePath(std::string_view bsdName);

// The device of one run, looked up once: a run asks for its node at every
// range, and a look-up reads the whole device list. The first Node() looks it
// up; later ones only check, in the device's own sysfs folder, that it is
// still the same device (its disk's sequence number, its device number and
// its size), and look it up again when it is not. So the cost of a run does
// not grow with its ranges times the machine's devices.
class RunDevice {
 public:
  using LookUp = std::function<ToolDevice()>;
  explicit RunDevice(LookUp lookUp) : lookUp_(std::move(lookUp)) {}

  ToolDevice Node();
  // A new run: the next Node() looks the device up again.
  void Forget() { node_.reset(); }

 private:
  bool stillTheSame() const;

  LookUp lookUp_;
  std::optional<ToolDevice> node_;
};

}  // namespace platform
