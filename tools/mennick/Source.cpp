/*
 * Serves a run's reads from one buffer that moves forward over the device, carrying the bytes it
 * still holds to the buffer's front. A window is filled either on the calling thread or in slices
 * across SliceWorkers. Walks, searches and copies read through readAhead, which serves the
 * window's bytes and otherwise reads the device directly. A read that reports the device gone or
 * falls short sets fatalReason_. After that, window returns nullptr and direct reads return 0.
 */
#include "Source.h"

#include <algorithm>
#include <cstring>

namespace mennick {
namespace source {
namespace {
constexpr size_t kSector = 512;
// How much of an unreadable stretch's rest one read asks for, where a walk
// asks where the stretch ends.
constexpr size_t kStretchChunk = 64 * 1024;
}  // namespace
}  // namespace source

Source::Source(Device& device, size_t windowBytes)
    : device_(device),
      buffer_(std::make_unique_for_overwrite<uint8_t[]>(windowBytes)),
      bufferSize_(windowBytes) {}

const uint8_t* Source::window(uint64_t pos, size_t need, uint64_t until, size_t& available,
                              const SlicedRead* sliced) {
  if (fatal()) return nullptr;
  const uint64_t end = size();
  if (pos >= end) {
    available = 0;
    // A non-null pointer with 0 available marks the end of the source, so callers can tell it from
    // failure (nullptr).
    return buffer_.get();
  }
  const uint64_t windowEnd = windowStart_ + windowLength_;
  const bool inside = pos >= windowStart_ && pos < windowEnd;
  size_t held = inside ? static_cast<size_t>(windowEnd - pos) : 0;  // bytes from pos on held
  // Example: with a window of [0, 1000), pos 900 and need 200, only 100 bytes are held and more
  // source follows. The window moves to 900, its 100 held bytes go to the front, and reading
  // resumes at byte 1000.
  if (!inside || (held < need && windowEnd < end)) {
    ++windowMoves_;
    if (inside)  // keep the tail, read only what follows it
      std::memmove(buffer_.get(), buffer_.get() + (pos - windowStart_), held);
    windowStart_ = pos;
    // If a read below fails, the window still describes only the bytes it really holds.
    windowLength_ = held;  // all the window holds should the reads below fail
    const uint64_t reach = std::max(until, pos + std::max(need, held));
    // wanted never falls below held: reach lies at least held bytes past pos, and held fits within
    // both the buffer and the source.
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
  // A device that does not read on threads gets the whole rest read here first. The slices then
  // only call onSlice.
  if (!device_.readsOnThreads()) {
    fill(pos + held, bytes + held, length - held);
    if (fatal()) return false;
    held = length;
  }
  const Slices slices(length, sliced.leastSlice, sliced.workers.slices());
  // Each slice writes only its own element, so the workers need no lock for the results.
  sliceReads_.assign(slices.count, {});
  sliced.workers.run(slices.count, [&](size_t slice) {
    const size_t from = slices.from(slice), to = slices.from(slice + 1);
    // Bytes below held are already in the window and are not read again.
    const size_t readFrom = std::max(from, held);
    if (readFrom < to) {
      tovrin::SectorRead& read = sliceReads_[slice];
      read = device_.readSalvaging(pos + readFrom, bytes + readFrom, to - readFrom);
      // A short read, or one that met unreadable sectors, skips onSlice here. The loop below
      // handles that slice instead.
      if (read.bytes != to - readFrom || !read.unreadable.empty()) return;
    }
    sliced.onSlice(slice, bytes, from, to);
  });
  for (size_t slice = 0; slice < slices.count; ++slice) {
    const tovrin::SectorRead& read = sliceReads_[slice];
    const size_t from = slices.from(slice), to = slices.from(slice + 1);
    const size_t readFrom = std::max(from, held);
    if (readFrom >= to || (read.bytes == to - readFrom && read.unreadable.empty())) continue;
    // Failing slices are taken in order on this thread. The first that is gone or short makes the
    // source fatal and stops the later slices from being handed on.
    take(pos + readFrom, to - readFrom, read);
    if (fatal()) return false;
    sliced.onSlice(slice, bytes, from, to);
  }
  return true;
}

size_t Source::fill(uint64_t offset, uint8_t* out, size_t n) {
  const tovrin::SectorRead read = device_.readSalvaging(offset, out, n);
  take(offset, n, read);
  return read.bytes;
}

void Source::take(uint64_t offset, size_t n, const tovrin::SectorRead& read) {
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

uint64_t Source::firstUnreadable(uint64_t from, uint64_t to) const {
  const tovrin::ByteStretch known = device_.knownUnreadable(from, to);
  return known.length ? known.start : kNoSector;
}

uint64_t Source::unreadableEnd(uint64_t at, uint64_t limit) {
  limit = std::min(limit, size());
  // Starts at the sector that holds `at`: an `at` of 1300 starts at 1024.
  uint64_t end = at - at % source::kSector;
  uint64_t readTo = end;  // the bytes from `end` up to here were read by this call
  std::unique_ptr<uint8_t[]> chunk;
  while (end < limit && !fatal()) {
    const tovrin::ByteStretch known = device_.knownUnreadable(end, limit);
    // A stretch already known to be unreadable that begins here is skipped whole.
    if (known.length && known.start == end) {
      end = known.end();
      continue;
    }
    // Bytes this call has read and that are not in the unreadable map were readable, so the
    // stretch ends here.
    if (end < readTo) break;  // read, and readable
    // what follows is read on, its unreadable sectors joining the map
    if (!chunk) chunk = std::make_unique_for_overwrite<uint8_t[]>(source::kStretchChunk);
    // Reads the next 64 KiB (less near the limit) so that its unreadable sectors join the device's
    // map. The loop then looks again from the same end.
    readTo = std::min<uint64_t>(end + source::kStretchChunk, limit);
    fill(end, chunk.get(), static_cast<size_t>(readTo - end));
  }
  // A known stretch may reach past the limit.
  return std::min(end, limit);
}

size_t Source::readAhead(uint64_t offset, void* out, size_t n) {
  const uint64_t end = size();
  if (offset >= end) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, end - offset));
  auto* bytes = static_cast<uint8_t*>(out);
  // The window serves the read only when it holds all n bytes, and it does so even after a
  // failure. Otherwise the bytes are read directly, and the window is left as it is.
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
  // The walk's bound can shorten n before the read, and the bytes actually got are charged
  // afterwards.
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
  for (uint64_t at = offset; at < offset + got;) {
    const tovrin::ByteStretch known = device_.knownUnreadable(at, offset + got);
    if (!known.length) break;
    unreadable += known.length;
    at = known.end();
  }
  return got;
}

const uint8_t* Source::held(uint64_t offset, size_t n, size_t& available) const {
  const uint64_t windowEnd = windowStart_ + windowLength_;
  // Returns nullptr unless the window holds offset and at least n bytes from it.
  if (offset < windowStart_ || offset >= windowEnd || windowEnd - offset < n) return nullptr;
  available = static_cast<size_t>(windowEnd - offset);
  return buffer_.get() + (offset - windowStart_);
}

ForwardSearch& Source::search(std::string_view needle) {
  // Keeps one search per needle. The unique_ptr keeps each returned reference valid as the vector
  // grows.
  for (const auto& search : searches_)
    if (search->needle() == needle) return *search;
  return *searches_.emplace_back(std::make_unique<ForwardSearch>(*this, std::string(needle)));
}

}  // namespace mennick
