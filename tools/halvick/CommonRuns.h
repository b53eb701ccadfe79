// Runs of bytes that every example holds at the same position, the
// position counted from a common reference (the file's start, or its end
// for reversed tails).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace halvick {

// An identifier holds 2 to 64 bytes: what the scanner reads.
inline constexpr size_t kMinIdentifier = 2;
inline constexpr size_t kMaxIdentifier = 64;

struct Run {
  size_t offset;
  std::vector<uint8_t> bytes;
};

// Every maximal run of positions below the shortest window's length where all
// windows hold the same byte, cut into pieces of at most kMaxIdentifier bytes;
// pieces shorter than kMinIdentifier are left out. In ascending offset order.
std::vector<Run> CommonRuns(const std::vector<std::span<const uint8_t>>& windows);

}  // namespace halvick
