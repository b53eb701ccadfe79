// gDriveFunctions: read-only questions about the devices of the drive list.
#pragma once

#include <string>
#include <string_view>

namespace gDriveFunctions {

// True when the device, or for a whole disk one of its partitions, has HFS
// content: a "Content" that begins with "Apple_HFS" or is the HFS+ GUID
// partition type. The first such record in list order decides; False for an
// empty list. Yields after each record.
bool gDrive_CheckForHFS(std::string_view bsdName);

// The description of a device, one line per item (line end `cr`): the names
// of its mounted volumes (or its stored "DisplayName"), its title, serial and
// total size, then "key : value" for every property but the icons, then an
// empty line. A single line end when no record has that name.
std::string Str_NoteDevice(std::string_view bsdName);

// The scanner's media word for a device: "disk" when it has a mounted volume,
// "CD " for a CD icon ("CD-R.icns", "CD-RW.icns", "CD.icns"), else "disk ".
std::string MediaWord(std::string_view bsdName, std::string_view icon);

}  // namespace gDriveFunctions
