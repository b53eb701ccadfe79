/*
 * Computes the 32-bit xxHash of a byte range under a seed. Inputs of 16 bytes or more feed four
 * accumulators one 16-byte stripe at a time, while shorter inputs start from the seed plus
 * kPrime5. The remaining bytes are then mixed in 4 at a time and then 1 at a time, and a final
 * avalanche spreads every bit.
 */
#include "XxHash32.h"

#include "../Bytes.h"

namespace mennick {
namespace xx_hash32 {
namespace {

constexpr uint32_t kPrime1 = 2654435761u, kPrime2 = 2246822519u, kPrime3 = 3266489917u,
                   kPrime4 = 668265263u, kPrime5 = 374761393u;

constexpr uint32_t rotl(uint32_t v, int bits) { return v << bits | v >> (32 - bits); }
constexpr uint32_t round(uint32_t acc, uint32_t lane) {
  return rotl(acc + lane * kPrime2, 13) * kPrime1;
}

}  // namespace
}  // namespace xx_hash32

uint32_t XxHash32(const uint8_t* data, size_t length, uint32_t seed) {
  const uint8_t* p = data;
  const uint8_t* const end = data + length;
  uint32_t h = 0;
  if (length >= 16) {
    // The four lanes start at fixed offsets from the seed; seed - kPrime1 wraps modulo 2^32.
    uint32_t v[4] = {seed + xx_hash32::kPrime1 + xx_hash32::kPrime2, seed + xx_hash32::kPrime2,
                     seed, seed - xx_hash32::kPrime1};
    for (; end - p >= 16; p += 16)
      for (int i = 0; i < 4; ++i) v[i] = xx_hash32::round(v[i], le32(p + 4 * i));
    h = xx_hash32::rotl(v[0], 1) + xx_hash32::rotl(v[1], 7) + xx_hash32::rotl(v[2], 12) +
        xx_hash32::rotl(v[3], 18);
  } else {
    h = seed + xx_hash32::kPrime5;
  }
  // The length is truncated to 32 bits here, so lengths that differ by 2^32 add the same value.
  h += static_cast<uint32_t>(length);
  // At most 15 bytes are left here, whichever branch ran.
  for (; end - p >= 4; p += 4)
    h = xx_hash32::rotl(h + le32(p) * xx_hash32::kPrime3, 17) * xx_hash32::kPrime4;
  for (; p < end; ++p) h = xx_hash32::rotl(h + *p * xx_hash32::kPrime5, 11) * xx_hash32::kPrime1;
  // The shifts and multiplies make each input bit reach every output bit.
  h ^= h >> 15;
  h *= xx_hash32::kPrime2;
  h ^= h >> 13;
  h *= xx_hash32::kPrime3;
  h ^= h >> 16;
  return h;
}

}  // namespace mennick
