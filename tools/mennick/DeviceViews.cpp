#include "DeviceViews.h"

#include <algorithm>

namespace mennick {

ssize_t EndedDevice::readAt(uint64_t offset, void* buffer, size_t n) {
  if (offset >= end_) return 0;
  return device_.readAt(offset, buffer, static_cast<size_t>(std::min<uint64_t>(n, end_ - offset)));
}

uint64_t JoinedDevice::size() const {
  uint64_t total = 0;
  for (const Range& range : ranges_) total += range.length;
  return total;
}

ssize_t JoinedDevice::readAt(uint64_t offset, void* buffer, size_t n) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  uint64_t rangeAt = 0;  // where the range starts in the joined view
  for (const Range& range : ranges_) {
    if (done == n) break;
    const uint64_t at = offset + done;
    if (at >= rangeAt + range.length) {
      rangeAt += range.length;
      continue;
    }
    const size_t piece =
        static_cast<size_t>(std::min<uint64_t>(n - done, rangeAt + range.length - at));
    const ssize_t got = device_.readAt(range.start + (at - rangeAt), out + done, piece);
    if (got < 0) return done ? static_cast<ssize_t>(done) : -1;
    done += static_cast<size_t>(got);
    if (static_cast<size_t>(got) < piece) break;
    rangeAt += range.length;
  }
  return static_cast<ssize_t>(done);
}

}  // namespace mennick
