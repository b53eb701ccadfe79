// The registry listing that `ioreg -c CLASS` prints, for the classes the
// program asks about:
//  - IOMedia: every listed disk and partition as a tree of objects, each
//    with its property block between "| {" and "| }";
//  - ATADeviceNub and AppleAHCIDiskDriver: the disks that report a serial
//    number (ATA disks under the first, all others under the second).
// Any other class prints only the registry root.
#pragma once

#include "platform/SystemPaths.h"

#include <string>
#include <string_view>

namespace platform {

std::string FormatIoregClass(const SystemPaths& paths, std::string_view className);

}  // namespace platform
