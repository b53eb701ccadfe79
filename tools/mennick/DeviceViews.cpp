#include "DeviceViews.h"

#include <algorithm>

namespace mennick {

tovrin::SectorRead EndedDevice::readSalvaging(uint64_t offset, void* buffer, size_t n) {
  if (offset >= end_) return {};
  return device_.readSalvaging(offset, buffer,
                               static_cast<size_t>(std::min<uint64_t>(n, end_ - offset)));
}

tovrin::ByteStretch EndedDevice::knownUnreadable(uint64_t from, uint64_t to) const {
  return from < end_ ? device_.knownUnreadable(from, std::min(to, end_)) : tovrin::ByteStretch{};
}

tovrin::SectorRead JoinedDevice::readSalvaging(uint64_t offset, void* buffer, size_t n) {
  auto* out = static_cast<uint8_t*>(buffer);
  tovrin::SectorRead joined;
  for (const Range& piece : joined_.devicePieces(Range{offset, n})) {
    const uint64_t pieceAt = offset + joined.bytes;  // where the piece begins in the joined view
    const tovrin::SectorRead read = device_.readSalvaging(piece.start, out + joined.bytes,
                                                          static_cast<size_t>(piece.length));
    for (const tovrin::ByteStretch& stretch : read.unreadable)
      tovrin::AppendJoined(joined.unreadable,
                           {pieceAt + (stretch.start - piece.start), stretch.length});
    joined.bytes += read.bytes;
    joined.gone = read.gone;
    if (read.bytes < piece.length) break;
  }
  return joined;
}

tovrin::ByteStretch JoinedDevice::knownUnreadable(uint64_t from, uint64_t to) const {
  // (a source with no unreadable stretch known, the usual case, is told at once)
  if (from >= to || !device_.knownUnreadable(0, device_.size()).length) return {};
  tovrin::ByteStretch found;
  uint64_t pieceAt = from;  // where each piece begins in the joined view
  for (const Range& piece : joined_.devicePieces(Range{from, to - from})) {
    const tovrin::ByteStretch known = device_.knownUnreadable(piece.start, piece.end());
    if (found.length) {  // a stretch that ended its piece goes on where the next begins
      if (known.start != piece.start || !known.length) break;
      found.length += known.length;
    } else if (known.length) {
      found = {pieceAt + (known.start - piece.start), known.length};
    }
    if (found.length && known.end() < piece.end()) break;
    pieceAt += piece.length;
  }
  return found;
}

}  // namespace mennick
