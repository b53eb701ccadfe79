// Baseline JPEG pictures for the tests of the scan check: one of every
// layout made here and the JPEG samples, with their tables and their first
// scan read from their markers, and the same pictures damaged inside that scan.
#pragma once

#include "parsers/JpegScan.h"

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace mennick_test {

// A Huffman table's codes, assigned from the counts per length in order of
// length and value: (length, code) -> value.
using Codes = std::map<std::pair<int, uint32_t>, uint8_t>;

struct Picture {
  std::string name, bytes;
  mennick::JpegTables tables;
  std::array<std::array<Codes, 4>, 2> codes;  // DC, AC
  mennick::ScanPlan plan;
  uint64_t frameAt = 0, scanFrom = 0;
};

// Every picture, its headers read (a failure to read them is a test failure).
std::vector<Picture> pictures();

// The picture with one kind of damage inside its scan (kind 0-4: a bit
// flipped, a sector of zeros, 0xFF where data was, a byte too many, a byte
// too few), at a place `random` picks.
std::string damaged(const Picture& p, int kind, std::mt19937& random);

}  // namespace mennick_test
