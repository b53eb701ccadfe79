/*
 * Maps offsets of a view that joins device ranges end to end onto the device. Sizes, joints and
 * last start are running sums of range lengths. A span of the view is cut into device pieces by
 * walking the ranges in order.
 */
#include "JoinedRanges.h"

#include <algorithm>

namespace mennick {

uint64_t JoinedRanges::size() const {
  uint64_t total = 0;
  for (const Range& range : ranges_) total += range.length;
  return total;
}

std::vector<uint64_t> JoinedRanges::joints() const {
  std::vector<uint64_t> joints;
  uint64_t at = 0;
  for (size_t i = 0; i + 1 < ranges_.size(); ++i) joints.push_back(at += ranges_[i].length);
  return joints;
}

uint64_t JoinedRanges::lastStart() const {
  return ranges_.empty() ? 0 : size() - ranges_.back().length;
}

uint64_t JoinedRanges::deviceAt(uint64_t at) const {
  for (const Range& range : ranges_) {
    // Offsets past the joined size run on past the last range's end. For example, ranges {100,10}
    // and {500,20} map 15 to 505 and 35 to 525.
    if (at < range.length) return range.start + at;
    at -= range.length;
  }
  return ranges_.empty() ? at : ranges_.back().end() + at;
}

uint64_t JoinedRanges::joinedAtInLast(uint64_t pos) const {
  // `pos` is a device offset inside the last range; the result is its place in the joined view.
  return ranges_.empty() ? pos : lastStart() + (pos - ranges_.back().start);
}

std::vector<Range> JoinedRanges::devicePieces(const Range& span) const {
  std::vector<Range> pieces;
  appendDevicePieces(span, pieces);
  return pieces;
}

std::vector<Range> JoinedRanges::devicePieces(const std::vector<Range>& spans) const {
  std::vector<Range> pieces;
  for (const Range& span : spans) appendDevicePieces(span, pieces);
  return pieces;
}

void JoinedRanges::appendDevicePieces(const Range& span, std::vector<Range>& pieces) const {
  uint64_t rangeAt = 0;  // where each range begins in the joined view
  for (const Range& range : ranges_) {
    if (rangeAt >= span.end()) break;
    const uint64_t from = std::max(span.start, rangeAt),
                   to = std::min(span.end(), rangeAt + range.length);
    if (from < to) {
      tovrin::AppendJoined(pieces, {range.start + (from - rangeAt), to - from});
    }
    rangeAt += range.length;
  }
}

}  // namespace mennick
