/*
 * Writes the tool's result lines to the FILE given at construction and flushes each line. printMap
 * walks the free space twice, first to count the ranges and then to print them, because the count
 * leads the ranges on the same line.
 */
#include "MapOutput.h"

#include "VolumeError.h"

#include <cinttypes>

namespace quorrel {

namespace {
constexpr std::uint64_t kUnit = 512;
}

void MapOutput::printLine(const std::string& line) {
  std::fputs(line.c_str(), out_);
  endLine();
}

void MapOutput::endLine() {
  std::fputc('\n', out_);
  std::fflush(out_);
}

// Each number is written as 20 zero-padded decimal digits, the width of the largest 64-bit value.
void MapOutput::printField(std::uint64_t value) { std::fprintf(out_, "%020" PRIu64, value); }

void MapOutput::printMap(const VolumeMap& map) {
  // First pass: the count that leads the free-range line. A damaged volume fails here,
  // before anything is printed.
  std::uint64_t count = 0;
  FreeRangeJoiner counter([&count](const ByteRange&) { ++count; });
  map.walkFree(counter);
  counter.finish();

  printLine("VDB,blockSize," + std::to_string(map.blockSize));
  printLine("VDB,embedded_start," + std::to_string(map.embeddedStart));
  printLine("VDB,totalBlocks," + std::to_string(map.totalBlocks));
  std::fputs("VDB,Blankspace", out_);
  printField(count);
  // Second pass: the ranges themselves, never more than the count promised.
  std::uint64_t seen = 0;
  FreeRangeJoiner printer([&](const ByteRange& range) {
    // Ranges beyond the count are not printed, so the line never holds more than it announces; the
    // mismatch is reported after the line ends.
    if (++seen > count) return;
    printField(range.start / kUnit);
    printField(range.length / kUnit);
  });
  try {
    map.walkFree(printer);
    printer.finish();
  } catch (...) {
    // The line is ended before the exception propagates, so the error line printed next starts on
    // a line of its own.
    endLine();
    throw;
  }
  endLine();
  if (seen != count)
    throw VolumeError("the free space changed while it was listed (" + std::to_string(count) +
                      " ranges, then " + std::to_string(seen) + ")");
}

void MapOutput::printError(const std::string& reason) { printLine("Quorrel,ERROR," + reason); }

void MapOutput::printDeviceGone() { printLine("Quorrel,DeviceGone"); }

void MapOutput::printCompleted() { printLine("Quorrel,COMPLETED"); }

}  // namespace quorrel
