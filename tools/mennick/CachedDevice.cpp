/*
 * Serves reads from whole blocks kept in a small cache, and leaves a read to the device itself
 * where a block cannot be read whole. readSalvaging splits a request at block boundaries, takes
 * each block from block(), copies its bytes and clips the block's unreadable stretches to the part
 * served. block() finds a kept block, or fills a new slot or the least recently used one. served_,
 * fetched_ and readTo_ hold what cost() and readTo() report.
 */
#include "CachedDevice.h"

#include <algorithm>
#include <cstring>

namespace mennick {

// uses_ is a clock that each lookup advances; a kept block's lastUse marks its latest lookup.
const CachedDevice::Block* CachedDevice::block(uint64_t number) {
  ++uses_;
  for (Block& kept : blocks_)
    if (kept.number == number) {
      kept.lastUse = uses_;
      return &kept;
    }
  Block* into = nullptr;
  if (blocks_.size() < kBlocks) {
    into = &blocks_.emplace_back();
    into->bytes = std::make_unique_for_overwrite<uint8_t[]>(blockBytes_);
  } else {
    // With all kBlocks slots full, the block with the oldest lastUse is overwritten.
    into = &*std::min_element(blocks_.begin(), blocks_.end(),
                              [](const Block& a, const Block& b) { return a.lastUse < b.lastUse; });
  }
  const uint64_t from = number * blockBytes_;
  // The last block of the device may be short: with 64 KiB blocks on a 100000-byte device, block 1
  // holds 34464 bytes.
  const auto wanted = static_cast<size_t>(std::min(blockBytes_, size() - from));
  // Marked first so that a failed read leaves no block that a later lookup would match.
  into->number = UINT64_MAX;  // unusable until read whole
  fetched_ += wanted;
  tovrin::SectorRead read = device_.readSalvaging(from, into->bytes.get(), wanted);
  if (read.bytes != wanted) return nullptr;
  into->number = number;
  into->lastUse = uses_;
  into->unreadable = std::move(read.unreadable);
  return into;
}

tovrin::SectorRead CachedDevice::readSalvaging(uint64_t offset, void* buffer, size_t n) {
  tovrin::SectorRead result;
  if (offset >= size()) return result;
  // Clamped so the loop never asks for bytes past the device's end.
  n = static_cast<size_t>(std::min<uint64_t>(n, size() - offset));
  served_ += n;
  readTo_ = std::max(readTo_, offset + n);
  auto* out = static_cast<uint8_t*>(buffer);
  while (result.bytes < n) {
    const uint64_t at = offset + result.bytes;
    const Block* kept = block(at / blockBytes_);
    if (!kept) {  // the source ends early or has gone: the device says how
      tovrin::SectorRead rest = device_.readSalvaging(at, out + result.bytes, n - result.bytes);
      for (const tovrin::ByteStretch& stretch : rest.unreadable)
        tovrin::AppendJoined(result.unreadable, stretch);
      result.bytes += rest.bytes;
      result.gone = rest.gone;
      return result;
    }
    const uint64_t within = at % blockBytes_;
    const auto piece =
        static_cast<size_t>(std::min<uint64_t>(n - result.bytes, blockBytes_ - within));
    std::memcpy(out + result.bytes, kept->bytes.get() + within, piece);
    for (const tovrin::ByteStretch& stretch : kept->unreadable) {
      // Only the part of each stretch inside the bytes copied is reported.
      const uint64_t from = std::max(stretch.start, at), to = std::min(stretch.end(), at + piece);
      if (from < to) tovrin::AppendJoined(result.unreadable, {from, to - from});
    }
    result.bytes += piece;
  }
  return result;
}

}  // namespace mennick
