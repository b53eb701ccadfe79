// The CRC an Ogg page stores in its header: over the whole page, with the
// four bytes of the CRC field counted as zeros.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mennick {

uint32_t OggPageCrc(const uint8_t* page, size_t n);

}  // namespace mennick
