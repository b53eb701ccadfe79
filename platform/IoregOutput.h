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

// The IOMedia property (`"Not Answering" = Yes`) of a device that did not
// answer in time and never had (MediaFacts.unanswered): what it holds is not
// known.
inline constexpr const char* kNotAnsweringKey = "Not Answering";

std::string FormatIoregClass(const SystemPaths& paths, std::string_view className);

}  // namespace platform
