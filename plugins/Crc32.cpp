/*
 * Computes the standard reflected CRC-32 with polynomial 0xEDB88320, using a 256-entry table built
 * at compile time.
 */
#include "plugins/Crc32.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> makeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
    table[i] = value;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = makeTable();

}  // namespace

uint32_t CRC_32OfStrMBS(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  // Each byte selects a table entry by the low byte of crc XOR byte; the start value and final XOR
  // are both all ones, so "123456789" gives 0xCBF43926.
  for (const unsigned char byte : bytes) crc = kTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}
