// A stretch of bytes of a source, a device or a view of one: its first byte
// and its length.
#pragma once

#include <cstdint>
#include <vector>

namespace tovrin {

struct ByteStretch {
  uint64_t start = 0;
  uint64_t length = 0;
  uint64_t end() const { return start + length; }
  bool operator==(const ByteStretch&) const = default;
};

// Adds `stretch` at the end of `stretches`, which it follows: joined to the
// last one where it begins where that one ends.
inline void AppendJoined(std::vector<ByteStretch>& stretches, const ByteStretch& stretch) {
  if (!stretches.empty() && stretches.back().end() == stretch.start)
    stretches.back().length += stretch.length;
  else
    stretches.push_back(stretch);
}

}  // namespace tovrin
