// The write mode's geometry: ranges of a device (its free space, or a file's
// pieces) joined in order, so that a file fragmented around other data is
// read as it lay before. Offset 0 of the joined view is the first range's
// start; each range follows the one before with no gap.
#pragma once

#include "base/ByteStretch.h"

#include <cstdint>
#include <vector>

namespace mennick {

// A stretch of the device, or of a view of it.
using Range = tovrin::ByteStretch;

// A view of the caller's ranges, which it follows as they change.
class JoinedRanges {
 public:
  explicit JoinedRanges(const std::vector<Range>& ranges) : ranges_(ranges) {}

  // The bytes of all the ranges.
  uint64_t size() const;
  // Where one range meets the next in the joined view.
  std::vector<uint64_t> joints() const;
  // Where the last range begins in the joined view (none: 0).
  uint64_t lastStart() const;
  // Where joined offset `at` lies on the device; past the end, as far past
  // the last range's end (no ranges: `at` itself).
  uint64_t deviceAt(uint64_t at) const;
  // Where device offset `pos`, in the last range or past it, lies in the
  // joined view.
  uint64_t joinedAtInLast(uint64_t pos) const;
  // Where joined spans lie on the device: their pieces in order, pieces
  // that meet on the device as one; what lies past the end is left out.
  std::vector<Range> devicePieces(const Range& span) const;
  std::vector<Range> devicePieces(const std::vector<Range>& spans) const;

 private:
  void appendDevicePieces(const Range& span, std::vector<Range>& pieces) const;

  const std::vector<Range>& ranges_;
};

}  // namespace mennick
