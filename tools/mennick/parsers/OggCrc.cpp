/*
 * Computes the CRC most-significant-bit first over polynomial 0x04C11DB7, starting from zero with
 * no reflection or final inversion, through a 256-entry table built on the first call.
 */
#include "OggCrc.h"

#include <array>

namespace mennick {

uint32_t OggPageCrc(const uint8_t* page, size_t n) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i << 24;
      for (int k = 0; k < 8; ++k) c = c & 0x80000000u ? c << 1 ^ 0x04C11DB7u : c << 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    // Offsets 22 to 25 are the CRC field itself.
    const uint8_t b = (i >= 22 && i < 26) ? 0 : page[i];
    crc = crc << 8 ^ table[(crc >> 24) ^ b];
  }
  return crc;
}

}  // namespace mennick
