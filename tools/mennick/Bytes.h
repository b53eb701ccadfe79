// Reading fixed-width integers from raw bytes.
#pragma once

#include <cstdint>

namespace mennick {

// Big-endian: the first byte is the most significant, so bytes 0x12 0x34 give 0x1234; the bytes
// are promoted to int before the shift, and the cast only narrows the result.
inline uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
// The first four bytes form the high half.
inline uint64_t be64(const uint8_t* p) { return uint64_t(be32(p)) << 32 | be32(p + 4); }
inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[1] << 8 | p[0]); }
inline uint32_t le32(const uint8_t* p) {
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
// Little-endian: the four bytes at p + 4 form the high half.
inline uint64_t le64(const uint8_t* p) { return uint64_t(le32(p + 4)) << 32 | le32(p); }
// A big-endian integer of `width` bytes (up to 8).
inline uint64_t beN(const uint8_t* p, uint64_t width) {
  uint64_t value = 0;
  // Each byte shifts the ones before it up by eight bits; a width of 0 gives 0.
  for (uint64_t i = 0; i < width; ++i) value = value << 8 | p[i];
  return value;
}

}  // namespace mennick
