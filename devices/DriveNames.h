// What a device name says about the device: "disk2" is a whole disk,
// "disk2s1" its first partition.
#pragma once

#include <string>
#include <string_view>

namespace gDriveFunctions {

// True for a whole disk's name: split at "s" it gives exactly two fields.
bool IsWholeDiskName(std::string_view bsdName);
// The whole disk a name belongs to: "disk" and the name's number ("disk2s1"
// gives "disk2", "disk2" itself).
std::string DiskPartOf(std::string_view bsdName);
// The whole disk of a partition, read as "dis" and the second "s" field.
std::string ParentOf(std::string_view bsdName);
// True when `candidate` names the device `bsdName` itself or, for a whole
// disk, one of its partitions ("disk1s2" for "disk1", never "disk10").
// Letter case is ignored.
bool IsDeviceOrItsPartition(std::string_view candidate, std::string_view bsdName);

}  // namespace gDriveFunctions
