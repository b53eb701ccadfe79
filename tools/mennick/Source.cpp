#include "Source.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace mennick {
namespace source {
namespace {
constexpr size_t kSector = 512;
// Bad sectors remembered for the files written out; past that many a disk
// is failing everywhere, and the files still say they lost bytes.
constexpr size_t kMaxBadSectorsKept = 1 << 20;
}  // namespace
}  // namespace source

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
    windowLength_ = held;  // all the window holds should the reads below fail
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
  sliceReads_.assign(slices.count, {});
  sliced.workers.run(slices.count, [&](size_t slice) {
    const size_t from = slices.from(slice), to = slices.from(slice + 1);
    const size_t readFrom = std::max(from, held);
    if (readFrom < to) {
      tovrin::SectorRead& read = sliceReads_[slice];
      read = device_.readSalvaging(pos + readFrom, bytes + readFrom, to - readFrom);
      if (read.bytes != to - readFrom || !read.unreadable.empty()) return;
    }
    sliced.onSlice(slice, bytes, from, to);
  });
  for (size_t slice = 0; slice < slices.count; ++slice) {
    const tovrin::SectorRead& read = sliceReads_[slice];
    const size_t from = slices.from(slice), to = slices.from(slice + 1);
    const size_t readFrom = std::max(from, held);
    if (readFrom >= to || (read.bytes == to - readFrom && read.unreadable.empty())) continue;
    take(pos + readFrom, to - readFrom, read);
    if (fatal()) return false;
    sliced.onSlice(slice, bytes, from, to);
  }
  return true;
}

size_t Source::fill(uint64_t offset, uint8_t* out, size_t n) {
  // sectors known to fail are zeros at once, not read again
  size_t done = 0;
  while (done < n && !fatal()) {
    const uint64_t at = offset + done;
    const uint64_t bad = firstUnreadable(at, offset + n);
    if (bad == at) {
      const size_t zeros = static_cast<size_t>(
          std::min<uint64_t>(source::kSector - at % source::kSector, n - done));
      std::memset(out + done, 0, zeros);
      done += zeros;
      continue;
    }
    const size_t readable = static_cast<size_t>((bad == kNoSector ? offset + n : bad) - at);
    const tovrin::SectorRead read = device_.readSalvaging(at, out + done, readable);
    take(at, readable, read);
    done += read.bytes;
    if (read.bytes < readable) break;  // the source failed as a whole
  }
  return done;
}

void Source::take(uint64_t offset, size_t n, const tovrin::SectorRead& read) {
  for (const tovrin::ByteStretch& stretch : read.unreadable) noteUnreadable(stretch);
  if (read.gone) {
    noteGone();
  } else if (read.bytes < n) {  // no error, yet the source ends before its size
    fatalReason_ = "the source ended at byte " + std::to_string(offset + read.bytes) + " of " +
                   std::to_string(size()) + ": it was removed or cut short";
  }
}

void Source::noteGone() {
  gone_ = true;
  fatalReason_ = kGoneReason;
}

void Source::noteUnreadable(const tovrin::ByteStretch& stretch) {
  for (uint64_t sector = stretch.start - stretch.start % source::kSector; sector < stretch.end();
       sector += source::kSector) {
    const uint64_t blockStart = sector - sector % badBlockSize_;
    if (badSectors_.size() >= source::kMaxBadSectorsKept) {
      countBadBlock(blockStart / badBlockSize_);
      continue;
    }
    if (!badSectors_.insert(sector).second) continue;  // read twice, counted once
    // a block counts with the first of its sectors found unreadable
    const auto first = badSectors_.lower_bound(blockStart);
    const auto next = std::next(first);
    if (*first == sector && (next == badSectors_.end() || *next >= blockStart + badBlockSize_))
      countBadBlock(blockStart / badBlockSize_);
  }
}

void Source::countBadBlock(uint64_t block) {
  if (block == lastBadBlock_) return;
  lastBadBlock_ = block;
  ++badBlocks_;
  if (onBadBlock_) onBadBlock_(badBlocks_);
}

uint64_t Source::firstUnreadable(uint64_t from, uint64_t to) const {
  if (badSectors_.empty()) return kNoSector;
  const auto it = badSectors_.lower_bound(from - from % source::kSector);
  return it != badSectors_.end() && *it < to ? std::max(*it, from) : kNoSector;
}

uint64_t Source::unreadableEnd(uint64_t at) {
  // the sectors past those read so far are read on until one can be read
  uint64_t end = at - at % source::kSector;
  uint8_t sector[source::kSector];
  while (end < size() && !fatal()) {
    if (!badSectors_.count(end)) {
      const uint64_t left = size() - end;
      readAhead(end, sector, static_cast<size_t>(std::min<uint64_t>(source::kSector, left)));
      if (!badSectors_.count(end)) break;
    }
    end += source::kSector;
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
  return fatal() ? 0 : fill(offset, bytes, n);
}

void Source::noteUnreadableMetIn(uint64_t from, uint64_t to) {
  const uint64_t unreadable = firstUnreadable(from, to);
  if (unreadable != kNoSector) noteUnreadableMet(unreadable, to);
}

size_t Source::read(uint64_t offset, void* out, size_t n) {
  const size_t got = readToSearch(offset, out, static_cast<size_t>(walks_->readable(offset, n)));
  walks_->charge(offset, offset + got, got);
  return got;
}

size_t Source::readToSearch(uint64_t offset, void* out, size_t n) {
  const size_t got = readAhead(offset, out, n);
  noteUnreadableMetIn(offset, offset + got);
  return got;
}

size_t Source::copyOut(uint64_t offset, uint8_t* out, size_t n, uint64_t& unreadable) {
  const size_t got = readAhead(offset, out, n);
  // the sectors of this stretch that read as zeros, here or in the window
  for (auto it = badSectors_.lower_bound(offset - offset % source::kSector);
       it != badSectors_.end() && *it < offset + got; ++it)
    unreadable += std::min<uint64_t>(*it + source::kSector, offset + got) - std::max(*it, offset);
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
