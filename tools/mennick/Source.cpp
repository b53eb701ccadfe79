#include "Source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mennick {
namespace source {
namespace {
constexpr size_t kSector = 512;
// Bad sectors remembered for the files written out; past that many a disk
// is failing everywhere, and the files still say they lost bytes.
constexpr size_t kMaxBadSectorsKept = 1 << 20;

bool deviceGone(int error) { return error == ENXIO || error == ENODEV || error == EBADF; }
}  // namespace
}  // namespace source

bool Source::sourceGone(ssize_t got) {
  if (got >= 0 || !source::deviceGone(errno)) return false;
  gone_ = true;
  fatalReason_ = kGoneReason;
  return true;
}

Source::Source(Device& device, size_t windowBytes, uint64_t badBlockSize,
               std::function<void(uint64_t)> onBadBlock)
    : device_(device),
      buffer_(std::make_unique_for_overwrite<uint8_t[]>(windowBytes)),
      bufferSize_(windowBytes),
      badBlockSize_(std::max<uint64_t>(badBlockSize, source::kSector)),
      onBadBlock_(std::move(onBadBlock)) {}

const uint8_t* Source::window(uint64_t pos, size_t need, uint64_t until, size_t& available,
                              const SlicedRead* sliced) {
  if (fatal()) return nullptr;
  const uint64_t end = size();
  if (pos >= end) {
    available = 0;
    return buffer_.get();
  }
  const uint64_t windowEnd = windowStart_ + windowLength_;
  const bool inside = pos >= windowStart_ && pos < windowEnd;
  size_t held = inside ? static_cast<size_t>(windowEnd - pos) : 0;  // bytes from pos on held
  if (!inside || (held < need && windowEnd < end)) {
    ++windowMoves_;
    if (inside)  // keep the tail, read only what follows it
      std::memmove(buffer_.get(), buffer_.get() + (pos - windowStart_), held);
    windowStart_ = pos;
    const uint64_t reach = std::max(until, pos + std::max(need, held));
    const size_t wanted =
        static_cast<size_t>(std::min({uint64_t{bufferSize_}, end - pos, reach - pos}));
    if (sliced) {
      if (!fillSliced(pos, buffer_.get(), held, wanted, *sliced)) return nullptr;
    } else {
      fill(pos + held, buffer_.get() + held, wanted - held);
      if (fatal()) return nullptr;
    }
    windowLength_ = wanted;
  } else if (sliced &&
             !fillSliced(pos, buffer_.get() + (pos - windowStart_), held, held, *sliced)) {
    return nullptr;
  }
  available = static_cast<size_t>(windowStart_ + windowLength_ - pos);
  return buffer_.get() + (pos - windowStart_);
}

bool Source::fillSliced(uint64_t pos, uint8_t* bytes, size_t held, size_t length,
                        const SlicedRead& sliced) {
  if (!device_.readsOnThreads()) {
    fill(pos + held, bytes + held, length - held);
    if (fatal()) return false;
    held = length;
  }
  const Slices slices(length, sliced.leastSlice, sliced.workers.slices());
  constexpr size_t kWhole = SIZE_MAX;
  shortReads_.assign(slices.count, kWhole);
  sliced.workers.run(slices.count, [&](size_t slice) {
    const size_t from = slices.from(slice), to = slices.from(slice + 1);
    const size_t readFrom = std::max(from, held);
    if (readFrom < to) {
      const ssize_t got = device_.readAt(pos + readFrom, bytes + readFrom, to - readFrom);
      if (got != static_cast<ssize_t>(to - readFrom)) {
        shortReads_[slice] = readFrom + static_cast<size_t>(std::max<ssize_t>(got, 0));
        return;
      }
    }
    sliced.onSlice(slice, bytes, from, to);
  });
  for (size_t slice = 0; slice < slices.count; ++slice) {
    const size_t at = shortReads_[slice];
    if (at == kWhole) continue;
    const size_t to = slices.from(slice + 1);
    fill(pos + at, bytes + at, to - at);
    if (fatal()) return false;
    sliced.onSlice(slice, bytes, slices.from(slice), to);
  }
  return true;
}

void Source::fill(uint64_t offset, uint8_t* out, size_t n) {
  if (n == 0) return;
  ssize_t got = device_.readAt(offset, out, n);
  if (got == static_cast<ssize_t>(n)) return;
  if (sourceGone(got)) return;
  size_t good = got > 0 ? static_cast<size_t>(got) : 0;
  fillBlockByBlock(offset + good, out + good, n - good);
}

void Source::fillBlockByBlock(uint64_t offset, uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n && !fatal()) {
    uint64_t at = offset + done;
    size_t piece =
        static_cast<size_t>(std::min<uint64_t>(source::kSector - at % source::kSector, n - done));
    ssize_t got = device_.readAt(at, out + done, piece);
    if (got == static_cast<ssize_t>(piece)) {
      done += piece;
      continue;
    }
    // a short read may be an error after some bytes or the end: the rest tells
    const size_t good = got > 0 ? static_cast<size_t>(got) : 0;
    if (got > 0) {
      got = device_.readAt(at + good, out + done + good, piece - good);
      if (got == static_cast<ssize_t>(piece - good)) {
        done += piece;
        continue;
      }
    }
    if (sourceGone(got)) return;
    if (got >= 0) {  // no error, yet the source ends before its size
      fatalReason_ = "the source ended at byte " +
                     std::to_string(at + good + static_cast<size_t>(got)) + " of " +
                     std::to_string(size()) + ": it was removed or cut short";
      return;
    }
    std::memset(out + done + good, 0, piece - good);
    if (badSectors_.size() < source::kMaxBadSectorsKept)
      badSectors_.insert(at - at % source::kSector);
    uint64_t block = at / badBlockSize_;
    if (block != lastBadBlock_) {
      lastBadBlock_ = block;
      ++badBlocks_;
      if (onBadBlock_) onBadBlock_(badBlocks_);
    }
    done += piece;
  }
}

size_t Source::read(uint64_t offset, void* out, size_t n) {
  const uint64_t end = size();
  if (offset >= end) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, end - offset));
  if (offset >= windowStart_ && offset + n <= windowStart_ + windowLength_) {
    std::memcpy(out, buffer_.get() + (offset - windowStart_), n);
    return n;
  }
  ssize_t got = device_.readAt(offset, out, n);
  return got > 0 ? static_cast<size_t>(got) : 0;
}

size_t Source::copyOut(uint64_t offset, uint8_t* out, size_t n, uint64_t& unreadable) {
  const uint64_t end = size();
  if (offset >= end) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, end - offset));
  if (offset >= windowStart_ && offset + n <= windowStart_ + windowLength_) {
    std::memcpy(out, buffer_.get() + (offset - windowStart_), n);
  } else if (!fatal()) {
    const ssize_t got = device_.readAt(offset, out, n);
    const size_t good = got > 0 ? static_cast<size_t>(got) : 0;
    if (good < n) fillBlockByBlock(offset + good, out + good, n - good);
    if (fatal()) return good;
  } else {
    return 0;
  }
  // the sectors of this stretch that read as zeros, here or in the window
  for (auto it = badSectors_.lower_bound(offset - offset % source::kSector);
       it != badSectors_.end() && *it < offset + n; ++it)
    unreadable += std::min<uint64_t>(*it + source::kSector, offset + n) - std::max(*it, offset);
  return n;
}

const uint8_t* Source::held(uint64_t offset, size_t n, size_t& available) const {
  const uint64_t windowEnd = windowStart_ + windowLength_;
  if (offset < windowStart_ || offset >= windowEnd || windowEnd - offset < n) return nullptr;
  available = static_cast<size_t>(windowEnd - offset);
  return buffer_.get() + (offset - windowStart_);
}

ForwardSearch& Source::search(std::string_view needle) {
  for (const auto& search : searches_)
    if (search->needle() == needle) return *search;
  return *searches_.emplace_back(std::make_unique<ForwardSearch>(*this, std::string(needle)));
}

}  // namespace mennick
