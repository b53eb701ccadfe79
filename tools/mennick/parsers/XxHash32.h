// XXH32, the checksum of LZ4 frames (their descriptor and content).
#pragma once

#include <cstddef>
#include <cstdint>

namespace mennick {

uint32_t XxHash32(const uint8_t* data, size_t length, uint32_t seed);

}  // namespace mennick
