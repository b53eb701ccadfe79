// Where the entropy-coded data of a JPEG scan must end at the latest when it
// is read from a given sector of the source on: at the first 0xFF followed
// by neither a stuffed zero nor a restart marker (no decoding reads past a
// marker), at the start of a sector with no such marker that is no
// entropy-coded data (text, zeros: fewer than one byte in sixteen has its
// high bit set, where Huffman-coded data has about every other), or at the
// source's end. A picture whose tables give the all-zero codes to a DC
// value unchanged and an end of block codes a flat stretch as zeros: for
// it, only text ends the data. The gap search asks this for every
// second piece it considers, so that a piece whose data ends before the
// rest of the scan could fit is ruled out without decoding it. What was
// looked through is kept, a few bytes per sector, so that each byte of the
// search's window is read once however many tries share it.
#pragma once

#include "../Source.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace mennick {

class ScanDataEnds {
 public:
  ScanDataEnds(Source& source, bool zerosAreData) : source_(source), zerosAreData_(zerosAreData) {}

  // The first end at or after `from` (a sector boundary), or `until` when
  // none lies before it.
  uint64_t firstEnd(uint64_t from, uint64_t until);
  // The bytes read from the source so far (a search counts them as its work).
  uint64_t bytesRead() const { return bytesRead_; }

 private:
  static constexpr uint64_t kSector = 512;
  static constexpr uint64_t kChunkSectors = 128;  // looked through at a time: reads stay few
  // Per sector of a chunk: where in it the first end lies; kSector if none does.
  using Chunk = std::array<uint16_t, kChunkSectors>;
  const Chunk& chunk(uint64_t number);

  Source& source_;
  bool zerosAreData_;
  std::unordered_map<uint64_t, Chunk> chunks_;
  uint64_t bytesRead_ = 0;
};

}  // namespace mennick
