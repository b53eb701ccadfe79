// The device a result archive was made from, so that an import lists its
// files only on that device: read at another device's places, they would be
// other bytes, copied as if they were the files.
//
// A device is known by its size and the identity read from what it holds
// (platform/ContentIdentity.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/SystemPaths.h"

namespace explore {

struct ArchiveDevice {
  std::string name;      // the program's device name when the archive was made ("disk5s1")
  uint64_t size = 0;     // bytes
  std::string identity;  // "uuid:...", "ptuuid:..." or "head:...", empty when unknown
  // What the user knew it by (gDriveFunctions::DeviceName: "HOLIDAY"); empty
  // when it was known by its node only, or the archive is older than this.
  std::string knownAs;
};

// The device of that name as it is now; its identity read from `node`.
ArchiveDevice IdentifyDevice(const platform::SystemPaths& paths, std::string_view bsdName,
                             const std::string& node);

enum class DeviceMatch {
  Same,       // the same size and identity
  Different,  // another size, or another identity
  Unknown,    // the same size, and no identity known on both sides to compare
};
DeviceMatch CompareDevices(const ArchiveDevice& archived, const ArchiveDevice& now);

// The device for a message: what the user knows it by, its size and its
// identity ("HOLIDAY (/dev/sdb1) (15.6 MB, uuid 1234-ABCD)"). Without a name,
// by size and identity alone ("of 15.6 MB (uuid 1234-ABCD)").
std::string DescribeDevice(const ArchiveDevice& device, const std::string& knownAs);
// The device an archive was made from, by the name it was known by then (its
// node then may be another device's now): "HOLIDAY (15.6 MB, uuid 1234-ABCD)".
std::string DescribeArchivedDevice(const ArchiveDevice& device);

}  // namespace explore
