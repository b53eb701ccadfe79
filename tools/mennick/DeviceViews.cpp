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

ssize_t JoinedDevice::readAt(uint64_t offset, void* buffer, size_t n) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  for (const Range& piece : joined_.devicePieces(Range{offset, n})) {
    const ssize_t got = device_.readAt(piece.start, out + done, static_cast<size_t>(piece.length));
    if (got < 0) return done ? static_cast<ssize_t>(done) : -1;
    done += static_cast<size_t>(got);
    if (static_cast<uint64_t>(got) < piece.length) break;
  }
  return static_cast<ssize_t>(done);
}

tovrin::SectorRead JoinedDevice::readSalvaging(uint64_t offset, void* buffer, size_t n) {
  auto* out = static_cast<uint8_t*>(buffer);
  tovrin::SectorRead joined;
  for (const Range& piece : joined_.devicePieces(Range{offset, n})) {
    const uint64_t pieceAt = offset + joined.bytes;  // where the piece begins in the joined view
    const tovrin::SectorRead read = device_.readSalvaging(piece.start, out + joined.bytes,
                                                          static_cast<size_t>(piece.length));
    for (const tovrin::ByteStretch& stretch : read.unreadable) {
      const uint64_t start = pieceAt + (stretch.start - piece.start);
      if (!joined.unreadable.empty() && joined.unreadable.back().end() == start)
        joined.unreadable.back().length += stretch.length;
      else
        joined.unreadable.push_back({start, stretch.length});
    }
    joined.bytes += read.bytes;
    joined.gone = read.gone;
    if (read.bytes < piece.length) break;
  }
  return joined;
}

}  // namespace mennick
