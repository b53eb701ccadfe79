// CRC-32 as PNG and ZIP use it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mennick {

uint32_t Crc32(const uint8_t* data, size_t length);

}  // namespace mennick
