/*
 * Builds each Halvick output line as one newline-ended string. Free text goes through oneField, so
 * a message or path can never add a field or a line.
 */
#include "LearnReport.h"

#include <algorithm>

namespace halvick {
namespace {

// Fields are separated by ","; a message never carries one, nor a line end.
std::string oneField(std::string text) {
  for (char& c : text)
    if (c == ',' || c == '\r' || c == '\n') c = ' ';
  return text;
}

}  // namespace

std::string HexBytes(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (uint8_t b : bytes) {
    // Each byte becomes two upper-case digits, high nibble first: 0xD8 gives "D8".
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

std::string ProgressLine(int percent) {
  return "Halvick,progress," + std::to_string(percent) + "\n";
}

std::string ErrorLine(const std::string& message) {
  return "Halvick,Error," + oneField(message) + "\n";
}

std::string TooLargeLine(const std::string& path) {
  // The line carries the fixed limit in bytes, not the size of the file that was left out.
  return "Halvick,TooLarge," + std::to_string(kMaxExampleSize) + "," + oneField(path) + "\n";
}

std::string ExamplesLine(size_t used, size_t given) {
  return "Halvick,Examples," + std::to_string(used) + "," + std::to_string(given) + "\n";
}

std::string ResultLines(const Learned& learned) {
  // A failure replaces all identifier lines; identifiers are numbered from 0 within each kind.
  if (!learned.failure.empty()) return "Halvick,Failed," + oneField(learned.failure) + "\n";
  std::string lines;
  for (size_t i = 0; i < learned.starts.size(); ++i) {
    const Run& r = learned.starts[i];
    lines += "Halvick,SOFIdentifier," + std::to_string(i) + "," + std::to_string(r.offset) + "," +
             std::to_string(r.bytes.size()) + "," + HexBytes(r.bytes) + "\n";
  }
  for (size_t i = 0; i < learned.ends.size(); ++i) {
    const EndIdentifier& e = learned.ends[i];
    lines += "Halvick,EOFIdentifier," + std::to_string(i) + "," + std::to_string(e.extra) + "," +
             std::to_string(e.bytes.size()) + "," + HexBytes(e.bytes) + "\n";
  }
  return lines;
}

std::string SizeLimitLine(uint64_t largest) {
  constexpr uint64_t kMiB = 1 << 20;
  // Twice the largest example in MiB, rounded up and at least 1: 3,000,000 bytes doubles to
  // 6,000,000, which rounds up to 6 MiB.
  const uint64_t mib = std::max<uint64_t>(1, (2 * largest + kMiB - 1) / kMiB);
  return "Halvick,SizeLimit," + std::to_string(mib) + "," + std::to_string(largest) + "\n";
}

std::string FinishedLine() { return "Halvick,Finished\n"; }

}  // namespace halvick
