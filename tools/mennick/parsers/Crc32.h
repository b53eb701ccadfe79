// CRC-32 as PNG, ZIP, RAR and 7-Zip use it: the program's one CRC-32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/Crc32.h"

namespace mennick {

class Cursor;

inline uint32_t Crc32(const uint8_t* data, size_t length) {
  return CRC_32OfStrMBS(std::string_view(reinterpret_cast<const char*>(data), length));
}

// Adds the next n bytes at the cursor to a running CRC-32 (0 to begin),
// moving past them; false when fewer remain.
bool AddCrc32(Cursor& c, uint64_t n, uint32_t& crc);

}  // namespace mennick
