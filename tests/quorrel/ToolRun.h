#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quorrel_test {

struct ToolResult {
  int exitStatus = -1;  // -1 when the program did not exit normally
  std::vector<std::string> lines;
  long maxResidentKiB = 0;  // the program's peak resident memory
};

// Runs a program (looked up in PATH when the name has no slash) and collects its standard output.
ToolResult runTool(const std::vector<std::string>& args);

std::string bundledQuorrel();
std::string sanitizedQuorrel();

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A free range in 512-byte units, as the "VDB,Blankspace" line gives it.
struct SectorRange {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
  bool operator==(const SectorRange&) const = default;
};

// Reads the fixed-width free-range line: 14 characters of marker, a 20-character count,
// then 40 characters per range (start and length, 20 each).
std::vector<SectorRange> parseBlankspace(const std::string& line);

// Joins ascending single sectors into ranges.
std::vector<SectorRange> rangesOfSectors(const std::vector<std::uint64_t>& sectors);

}  // namespace quorrel_test
