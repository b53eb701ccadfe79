// What an explore window knows of its device, read from the drive list once
// when the window is built: the geometry the tools are given, the title, the
// media word and which scan extents the device allows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace explore {

struct ExploreDevice {
  std::string thedevice;       // the program's device name ("disk2s1")
  std::string sizeText;        // the record's "Size", given to the scanner with -t
  uint64_t devsize = 0;        // bytes
  std::string dablocksizeyo;   // block size in bytes, decimal text, given with -b
  std::string myformat;        // media word for the scanner (-e): "disk", "disk " or "CD "
  std::string driveTitle;      // the record's "Drive Title"
  bool freeSpaceScan = false;  // the file system allows a free-space scan
};

// The device's facts; nothing, with `refusal` set to a message for the user,
// when the device has no drive record or the record gives it no size.
std::optional<ExploreDevice> ReadExploreDevice(const std::string& bsdName, std::string& refusal);

// The device's description for the scan-record hook: volume name, title and
// serial, then the device's own description.
std::string DescribeForRecord(const std::string& bsdName);

// The name of the device that a suggested file name starts with: the volume's
// name, else the drive title, else the program's name (also when the device
// has left the drive list).
std::string DeviceBaseName(const std::string& bsdName);

}  // namespace explore
