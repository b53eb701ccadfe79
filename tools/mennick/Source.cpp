#include "Source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mennick {
namespace {
constexpr size_t kSector = 512;
// Bad sectors remembered for the files written out; past that many a disk
// is failing everywhere, and the files still say they lost bytes.
constexpr size_t kMaxBadSectorsKept = 1 << 20;

bool deviceGone(int error) { return error == ENXIO || error == ENODEV || error == EBADF; }
}  // namespace

bool Source::sourceGone(ssize_t got) {
  if (got >= 0 || !deviceGone(errno)) return false;
  gone_ = true;
  fatalReason_ = kGoneReason;
  return true;
}

Source::Source(Device& device, size_t windowBytes, uint64_t badBlockSize,
               std::function<void(uint64_t)> onBadBlock)
    : device_(device),
      buffer_(std::make_unique_for_overwrite<uint8_t[]>(windowBytes)),
      bufferSize_(windowBytes),
      badBlockSize_(std::max<uint64_t>(badBlockSize, kSector)),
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
    size_t piece = static_cast<size_t>(std::min<uint64_t>(kSector - at % kSector, n - done));
    const uint64_t sector = at - at % kSector;
    if (badSectors_.count(sector)) {  // known to fail: not read again
      std::memset(out + done, 0, piece);
      done += piece;
      continue;
    }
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
    // a block is counted once, however often the walks read it
    const uint64_t block = at / badBlockSize_;
    const bool counted = block == lastBadBlock_ ||
                         firstUnreadable(block * badBlockSize_, (block + 1) * badBlockSize_) !=
                             kNoSector;
    if (badSectors_.size() < kMaxBadSectorsKept) badSectors_.insert(sector);
    if (!counted) {
      lastBadBlock_ = block;
      ++badBlocks_;
      if (onBadBlock_) onBadBlock_(badBlocks_);
    }
    done += piece;
  }
}

uint64_t Source::firstUnreadable(uint64_t from, uint64_t to) const {
  if (badSectors_.empty()) return kNoSector;
  const auto it = badSectors_.lower_bound(from - from % kSector);
  return it != badSectors_.end() && *it < to ? std::max(*it, from) : kNoSector;
}

uint64_t Source::unreadableEnd(uint64_t at) {
  // the sectors past those read so far are read on until one can be read
  uint64_t end = at - at % kSector;
  uint8_t sector[kSector];
  while (end < size() && !fatal()) {
    if (!badSectors_.count(end)) {
      readAhead(end, sector, static_cast<size_t>(std::min<uint64_t>(kSector, size() - end)));
      if (!badSectors_.count(end)) break;
    }
    end += kSector;
  }
  return std::min(end, size());
}

size_t Source::readAhead(uint64_t offset, void* out, size_t n) {
  const uint64_t end = size();
  if (offset >= end) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, end - offset));
  auto* bytes = static_cast<uint8_t*>(out);
  if (offset >= windowStart_ && offset + n <= windowStart_ + windowLength_) {
    std::memcpy(bytes, buffer_.get() + (offset - windowStart_), n);
    return n;
  }
  if (fatal()) return 0;
  const ssize_t got = device_.readAt(offset, bytes, n);
  const size_t good = got > 0 ? static_cast<size_t>(got) : 0;
  if (good < n && !sourceGone(got)) fillBlockByBlock(offset + good, bytes + good, n - good);
  return fatal() ? good : n;
}

size_t Source::read(uint64_t offset, void* out, size_t n) {
  const size_t got = readAhead(offset, out, n);
  const uint64_t unreadable = firstUnreadable(offset, offset + got);
  if (unreadable != kNoSector) noteUnreadableMet(unreadable);
  return got;
}

size_t Source::copyOut(uint64_t offset, uint8_t* out, size_t n, uint64_t& unreadable) {
  const size_t got = readAhead(offset, out, n);
  // the sectors of this stretch that read as zeros, here or in the window
  for (auto it = badSectors_.lower_bound(offset - offset % kSector);
       it != badSectors_.end() && *it < offset + got; ++it)
    unreadable += std::min<uint64_t>(*it + kSector, offset + got) - std::max(*it, offset);
  return got;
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
