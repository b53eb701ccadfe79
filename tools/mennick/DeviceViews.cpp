#include "DeviceViews.h"

#include <algorithm>

namespace mennick {

ssize_t EndedDevice::readAt(uint64_t offset, void* buffer, size_t n) {
  if (offset >= end_) return 0;
  return device_.readAt(offset, buffer, static_cast<size_t>(std::min<uint64_t>(n, end_ - offset)));
}

tovrin::SectorRead EndedDevice::readSalvaging(uint64_t offset, void* buffer, size_t n) {
  if (offset >= end_) return {};
  return device_.readSalvaging(offset, buffer,
                               static_cast<size_t>(std::min<uint64_t>(n, end_ - offset)));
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

tovrin::SectorRead JoinedDevice::readSalvaging(uint64_t offset, void* buffer, size_t n) {
  auto* out = static_cast<uint8_t*>(buffer);
  tovrin::SectorRead joined;
  uint64_t rangeAt = 0;  // where the range starts in the joined view
  for (const Range& range : ranges_) {
    if (joined.bytes == n) break;
    const uint64_t at = offset + joined.bytes;
    if (at >= rangeAt + range.length) {
      rangeAt += range.length;
      continue;
    }
    const size_t piece =
        static_cast<size_t>(std::min<uint64_t>(n - joined.bytes, rangeAt + range.length - at));
    const tovrin::SectorRead read =
        device_.readSalvaging(range.start + (at - rangeAt), out + joined.bytes, piece);
    for (const tovrin::ByteStretch& stretch : read.unreadable) {
      const uint64_t start = stretch.start - range.start + rangeAt;
      if (!joined.unreadable.empty() && joined.unreadable.back().end() == start)
        joined.unreadable.back().length += stretch.length;
      else
        joined.unreadable.push_back({start, stretch.length});
    }
    joined.bytes += read.bytes;
    joined.gone = read.gone;
    if (read.bytes < piece) break;
    rangeAt += range.length;
  }
  return joined;
}

}  // namespace mennick
