/*
 * Feeds the bytes to zlib's crc32 in pieces of at most 1 GiB, carrying one running value; empty
 * input gives 0.
 */
#include "base/Crc32.h"

#include <zlib.h>

uint32_t CRC_32OfStrMBS(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
  // zlib takes at most 4 GiB a call.
  for (size_t left = bytes.size(); left > 0;) {
    const uInt piece = left > 0x40000000u ? 0x40000000u : static_cast<uInt>(left);
    crc = crc32(crc, data, piece);
    data += piece;
    left -= piece;
  }
  return static_cast<uint32_t>(crc);
}
