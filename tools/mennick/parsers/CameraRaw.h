// Camera raw files built on TIFF, told apart from plain TIFF pictures and
// from one another by their content: the header (CR2, ORF, RW2), the DNG
// version tag and the camera maker and model named in the first directory
// (NEF, NRW, ARW, PEF, SRW).
#pragma once

#include "../Cursor.h"

#include <cstdint>
#include <string_view>

namespace mennick {

// Whether the 16-bit number after the byte order mark opens a TIFF or one of
// the raw formats that use their own number (ORF, RW2).
bool IsTiffMagic(uint16_t magic);

// The format of a TIFF-structured file: "TIFF" or the raw format's name.
// header: its first 16 bytes; firstIfd: the offset of its first directory.
std::string_view TiffFlavour(Cursor& c, const uint8_t* header, bool little, uint32_t firstIfd);

}  // namespace mennick
