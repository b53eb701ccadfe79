/*
 * Computes where a found file's bytes lie on the source: its pieces, its furthest end, and its
 * pieces around a gap a search left out.
 */
#include "FoundFile.h"

#include <algorithm>

namespace mennick {

std::vector<Range> FoundFile::pieces() const {
  if (split.empty()) return {{start, length}};
  return split;
}

uint64_t FoundFile::end() const {
  uint64_t last = start + length;
  if (!split.empty()) {
    last = 0;
    // Pieces can lie out of order on the source, so the end is the largest piece end.
    for (const Range& piece : split) last = std::max(last, piece.end());
  }
  return last;
}

std::vector<Range> PiecesAround(uint64_t start, uint64_t length, const Gap& gap) {
  if (!gap.length) return {{start, length}};
  // For example, start 1000, gap at 1400 of 200 bytes and length 1000 give {1000,400} and
  // {800,600}.
  if (gap.behind) return {{start, gap.at - start}, {start - gap.length, length - (gap.at - start)}};
  const uint64_t second = gap.at + gap.length;
  const uint64_t end = start + length + gap.length + gap.laterLength;
  std::vector<Range> pieces = {{start, gap.at - start}};
  if (gap.laterLength) {
    pieces.push_back({second, gap.laterAt - second});
    pieces.push_back({gap.laterAt + gap.laterLength, end - gap.laterAt - gap.laterLength});
  } else {
    pieces.push_back({second, end - second});
  }
  return pieces;
}

}  // namespace mennick
