// What a user knows a listed device by, beside the program's own name: the
// kernel's node ("/dev/sdb1", "/dev/loop0p1"), the file behind a disk image
// and the label of the volume on it. Texts are safe to show: no control
// characters.
#pragma once

#include "platform/SystemPaths.h"

#include <map>
#include <string>

namespace platform {

struct DeviceIdentity {
  std::string node;
  std::string imageFile;  // a disk image's file, for the disk and its partitions
  std::string label;      // the volume's own name, where it has one
};

// Every listed device's identity, by its program name.
std::map<std::string, DeviceIdentity> IdentifyDevices(const SystemPaths& paths);

}  // namespace platform
