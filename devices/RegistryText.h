// Reading the listings the drive-list builder runs: the device-node list of
// `ls`, and the IOMedia property listing of `ioreg` cut into one block per
// medium with one "key=value" line per property.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gDriveFunctions {

// The pieces of the listing between blanks once line ends are blanks and
// runs of blanks are one; an empty piece (a final line end) counts too.
// An empty listing has no piece.
std::vector<std::string> NodeListFields(std::string_view listing);

// The listing cleaned up: grep's "--" separators, bars, quotation marks and
// surplus blanks gone, " = " made "=", each block's opening line joined to
// the next and each closing " }" made a bullet (U+2022).
std::string CleanPropertyText(std::string_view listing);
// The cleaned text's blocks (the pieces between bullets).
std::vector<std::string> PropertyBlocks(std::string_view cleanedText);
// The text after the block's first "BSD Name=" up to the line end; "" without one.
std::string BlockName(std::string_view block);

// The icon file's name in a cleaned "IOMediaIcon" value
// ("{IOBundleResourceFile=Internal.icns}" gives "Internal.icns").
std::string IconFileName(std::string_view value);

// True when a line of the media-type query's output names exactly that
// device ("BSD Name" = "disk1" names disk1, not disk10).
bool MediaTextNames(std::string_view mediaText, std::string_view bsdName);

}  // namespace gDriveFunctions
