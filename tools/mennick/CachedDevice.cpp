#include "CachedDevice.h"

#include <algorithm>
#include <cstring>

namespace mennick {

const uint8_t* CachedDevice::block(uint64_t number) {
  ++uses_;
  for (Block& kept : blocks_)
    if (kept.number == number) {
      kept.lastUse = uses_;
      return kept.bytes.get();
    }
  Block* into = nullptr;
  if (blocks_.size() < kBlocks) {
    into = &blocks_.emplace_back();
    into->bytes = std::make_unique_for_overwrite<uint8_t[]>(blockBytes_);
  } else {
    into = &*std::min_element(blocks_.begin(), blocks_.end(),
                              [](const Block& a, const Block& b) { return a.lastUse < b.lastUse; });
  }
  const uint64_t from = number * blockBytes_;
  const auto wanted = static_cast<size_t>(std::min(blockBytes_, size() - from));
  into->number = UINT64_MAX;  // unusable until read whole
  fetched_ += wanted;
  if (device_.readAt(from, into->bytes.get(), wanted) != static_cast<ssize_t>(wanted))
    return nullptr;
  into->number = number;
  into->lastUse = uses_;
  return into->bytes.get();
}

ssize_t CachedDevice::readAt(uint64_t offset, void* buffer, size_t n) {
  if (offset >= size()) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, size() - offset));
  served_ += n;
  readTo_ = std::max(readTo_, offset + n);
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < n) {
    const uint64_t at = offset + done;
    const uint8_t* bytes = block(at / blockBytes_);
    if (!bytes) {
      const ssize_t got = device_.readAt(at, out + done, n - done);
      if (got < 0) return done ? static_cast<ssize_t>(done) : -1;
      return static_cast<ssize_t>(done + static_cast<size_t>(got));
    }
    const uint64_t within = at % blockBytes_;
    const auto piece = static_cast<size_t>(std::min<uint64_t>(n - done, blockBytes_ - within));
    std::memcpy(out + done, bytes + within, piece);
    done += piece;
  }
  return static_cast<ssize_t>(done);
}

}  // namespace mennick
