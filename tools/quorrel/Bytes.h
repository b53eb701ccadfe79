/*
 * Reads little- and big-endian unsigned fields out of byte spans, throwing VolumeError instead of
 * reading outside the span; also holds a power-of-two test.
 */
#pragma once
#include "VolumeError.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace quorrel {

using ByteSpan = std::span<const std::uint8_t>;

// Unsigned fields read from on-disk structures; a field that does not lie wholly inside
// the buffer is an error, never a read past it.
template <std::size_t Width, bool BigEndian>
std::uint64_t readField(ByteSpan bytes, std::size_t offset) {
  // Subtracting rather than adding offset + Width keeps the check from overflowing; an offset
  // equal to the size passes the first test but fails the second.
  if (offset > bytes.size() || bytes.size() - offset < Width)
    throw VolumeError("metadata field lies outside the structure that holds it");
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < Width; ++i) {
    // For bytes 01 02, little-endian reads index 1 first and gives 0x0201, while big-endian gives
    // 0x0102.
    const std::size_t index = BigEndian ? i : Width - 1 - i;
    value = (value << 8) | bytes[offset + index];
  }
  return value;
}

inline std::uint8_t u8(ByteSpan b, std::size_t o) {
  return static_cast<std::uint8_t>(readField<1, false>(b, o));
}
inline std::uint16_t le16(ByteSpan b, std::size_t o) {
  return static_cast<std::uint16_t>(readField<2, false>(b, o));
}
inline std::uint32_t le32(ByteSpan b, std::size_t o) {
  return static_cast<std::uint32_t>(readField<4, false>(b, o));
}
inline std::uint16_t be16(ByteSpan b, std::size_t o) {
  return static_cast<std::uint16_t>(readField<2, true>(b, o));
}
inline std::uint32_t be32(ByteSpan b, std::size_t o) {
  return static_cast<std::uint32_t>(readField<4, true>(b, o));
}
inline std::uint64_t be64(ByteSpan b, std::size_t o) { return readField<8, true>(b, o); }

// Zero is excluded explicitly because 0 & (0 - 1) is also 0.
inline bool isPowerOfTwo(std::uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

}  // namespace quorrel
