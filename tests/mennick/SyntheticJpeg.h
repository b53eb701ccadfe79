// Baseline JPEG pictures made in the tests, of any layout (sampling,
// size, restart interval), and the reading of their Huffman tables.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mennick_test {

// A Huffman table's codes, assigned from the counts per length in order of
// length and value: (length, code) -> value.
using Codes = std::map<std::pair<int, uint32_t>, uint8_t>;

// The tables of one DHT segment (one the scanner accepts).
void readCodes(const uint8_t* p, size_t n, std::array<std::array<Codes, 4>, 2>& codes);

struct Layout {
  std::string name;
  std::vector<std::pair<uint8_t, uint8_t>> sampling;  // per component, h and v
  uint16_t width, height, restartInterval;
};

// A baseline JPEG of random blocks, coded with tables whose AC codes run
// from 2 to 16 bits.
std::string makePicture(const Layout& layout, uint32_t seed);

}  // namespace mennick_test
