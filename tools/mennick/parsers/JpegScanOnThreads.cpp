#include "JpegScanOnThreads.h"

#include "../Device.h"
#include "../Source.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <system_error>
#include <sys/mman.h>
#include <thread>
#include <vector>

namespace mennick {
namespace jpeg_scan_on_threads {
namespace {

// The most data read into memory for a check on threads: longer data, and
// with it the memory, is left to one thread.
constexpr uint64_t kMostHeld = 64ull << 20;
// How far into its segment the MCU starts of a guessed decoding are kept,
// and guesses made: the true decoding falls into step well within it.
constexpr uint64_t kStepReach = 64 * 1024;
// The MCU starts each decoding keeps from its end. An MCU that starts right
// before the marker has at most 7 bits left to decode, and an MCU takes 2 or
// more: the last MCU start of a whole scan is among its decoding's last 8.
constexpr uint64_t kLastKept = 8;

// The scan's data held in memory, at its positions on the cursor.
class HeldData final : public Device {
 public:
  HeldData(const uint8_t* bytes, size_t length, uint64_t at)
      : bytes_(bytes), length_(length), at_(at) {}
  tovrin::SectorRead readSalvaging(uint64_t offset, void* out, size_t n) override {
    tovrin::SectorRead read;
    if (offset >= size()) return read;
    n = static_cast<size_t>(std::min<uint64_t>(n, size() - offset));
    // before the data nothing is held (no decoding reads there): zeros
    const uint64_t before = std::min<uint64_t>(n, offset < at_ ? at_ - offset : 0);
    std::memset(out, 0, static_cast<size_t>(before));
    if (before) read.unreadable.push_back({offset, before});
    if (before < n)
      std::memcpy(static_cast<uint8_t*>(out) + before, bytes_ + (offset + before - at_),
                  n - before);
    read.bytes = n;
    return read;
  }
  tovrin::ByteStretch knownUnreadable(uint64_t from, uint64_t to) const override {
    return from < std::min(to, at_) ? tovrin::ByteStretch{from, std::min(to, at_) - from}
                                    : tovrin::ByteStretch{};
  }
  uint64_t size() const override { return at_ + length_; }
  // Lets the cursor read the data in place.
  void holdIn(Cursor& c) const { c.hold(bytes_, at_, length_); }
  // The two bytes at `offset`, where both are held.
  const uint8_t* pairAt(uint64_t offset) const {
    return offset >= at_ && offset + 2 <= size() ? bytes_ + (offset - at_) : nullptr;
  }

 private:
  const uint8_t* bytes_;
  size_t length_;
  uint64_t at_;
};

// The memory the data is read into, kept from one scan to the next and
// asked for in pages of 2 MiB: a volume of photos would otherwise have it
// mapped afresh, 4 KiB at a time, for each one.
class HeldMemory {
 public:
  HeldMemory() = default;
  HeldMemory(const HeldMemory&) = delete;
  HeldMemory& operator=(const HeldMemory&) = delete;
  ~HeldMemory() { release(); }
  uint8_t* get(size_t length) {
    if (length <= capacity_) return bytes_;
    release();
    const size_t size = (length + kHugePage - 1) / kHugePage * kHugePage + kHugePage;
    void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) return nullptr;
    mapped_ = at;
    mappedSize_ = size;
    // from the first 2 MiB boundary in it: a huge page must lie on one
    const auto address = reinterpret_cast<uintptr_t>(at);
    bytes_ = static_cast<uint8_t*>(at) + ((kHugePage - address % kHugePage) % kHugePage);
    capacity_ = size - static_cast<size_t>(bytes_ - static_cast<uint8_t*>(at));
    ::madvise(bytes_, capacity_ / kHugePage * kHugePage, MADV_HUGEPAGE);  // a wish: may be refused
    return bytes_;
  }

 private:
  static constexpr size_t kHugePage = 2 << 20;
  void release() {
    if (mapped_) ::munmap(mapped_, mappedSize_);
    mapped_ = nullptr;
    bytes_ = nullptr;
    capacity_ = 0;
  }
  void* mapped_ = nullptr;
  size_t mappedSize_ = 0;
  uint8_t* bytes_ = nullptr;
  size_t capacity_ = 0;
};

// A thread's own reading of the held data.
struct Reader {
  explicit Reader(HeldData& data) : source(data, 4096), cursor(source, 0, data.size()) {
    data.holdIn(cursor);
  }
  Source source;
  Cursor cursor;
};

// Where an MCU starts, as one number that orders starts along the data.
uint64_t markOf(const ScanState& s) { return s.bytePos * 8 - static_cast<uint64_t>(s.bitCount); }

// One decoding of a segment, from the scan's start or from a guess.
struct Decoding {
  std::vector<uint64_t>
      early;  // the marks of its first MCU starts, up to kStepReach into the segment
  std::array<uint64_t, kLastKept> last{};  // of its last ones, by index % kLastKept
  uint64_t count = 0;                      // the MCU starts it reached
  bool reached = false;  // it decoded to an MCU start past the segment's end, `stop`
  ScanState stop;
  uint64_t brokeAt = 0;  // else where its data stopped making sense

  void note(uint64_t mark, uint64_t keepBelow) {
    if (mark < keepBelow && early.size() == count) early.push_back(mark);
    last[count % kLastKept] = mark;
    ++count;
  }
  // The mark of its MCU start `index`, where it was kept.
  std::optional<uint64_t> markAt(uint64_t index) const {
    if (index < early.size()) return early[index];
    if (index < count && index + kLastKept >= count) return last[index % kLastKept];
    return std::nullopt;
  }
};

struct Segment {
  uint64_t from = 0, to = 0;        // bytes on the cursor
  std::vector<Decoding> decodings;  // each begun past where the one before it broke
};

// Decodes a segment: from `start` where it is the scan's first, else from
// guesses at its bytes, each begun past where the last broke, until one
// reaches the segment's end (the last segment's run to the data's end).
void decodeSegment(HeldData& data, const ScanPlan& open, Segment& segment, bool isLast,
                   const ScanState* start) {
  Reader reader(data);
  const uint64_t keepBelow = (segment.from + kStepReach) * 8;
  for (uint64_t guess = segment.from;;) {
    Decoding& d = segment.decodings.emplace_back();
    ScanState state;
    if (start) {
      state = *start;
    } else {
      state.bytePos = guess;
    }
    DecodeScan(reader.cursor, open, state, [&](const ScanState& at) {
      const uint64_t mark = markOf(at);
      d.note(mark, keepBelow);
      if (!isLast && mark >= segment.to * 8) {
        d.reached = true;
        d.stop = at;
        return false;
      }
      return true;
    });
    d.brokeAt = state.bytePos;
    if (d.reached || start) return;
    guess = std::max(guess, state.bytePos) + 1;  // state: where it broke
    if (guess >= std::min(segment.to, segment.from + kStepReach)) return;
  }
}

// Where a decoding of a segment after `after` has an MCU start at `mark`.
struct Met {
  size_t segment;
  const Decoding* decoding;
  uint64_t index;
};
std::optional<Met> findMark(const std::vector<Segment>& segments, size_t after, uint64_t mark) {
  for (size_t s = after + 1; s < segments.size(); ++s) {
    if (mark < segments[s].from * 8) break;
    for (const Decoding& d : segments[s].decodings) {
      const auto at = std::lower_bound(d.early.begin(), d.early.end(), mark);
      if (at != d.early.end() && *at == mark)
        return Met{s, &d, static_cast<uint64_t>(at - d.early.begin())};
    }
  }
  return std::nullopt;
}

class Stitch {
 public:
  Stitch(HeldData& data, const ScanPlan& open, uint64_t mcus)
      : data_(data), reader_(data), open_(open), mcus_(mcus) {}

  // Follows the true decoding through the segments' decodings; `end` is
  // where the marker after the scan stands (on Complete) or where the data
  // stopped making sense (on Broken).
  ScanEnd follow(const std::vector<Segment>& segments, uint64_t& end) {
    size_t segment = 0;
    const Decoding* d = &segments[0].decodings[0];
    uint64_t index = 0, mcu = 0;  // d's MCU start `index` is the scan's MCU `mcu`
    for (;;) {
      const uint64_t lastMcu = mcu + (d->count - 1 - index);
      if (lastMcu >= mcus_) return endsAt(d->markAt(index + mcus_ - mcu), end);
      if (!d->reached) {
        end = d->brokeAt;
        return ScanEnd::Broken;
      }
      ScanState state = d->stop;
      state.mcu = lastMcu;
      std::optional<Met> met;
      std::optional<ScanEnd> ended;
      DecodeScan(reader_.cursor, open_, state, [&](const ScanState& at) {
        if (at.mcu == mcus_) {
          ended = endsAt(markOf(at), end);
          return false;
        }
        met = findMark(segments, segment, markOf(at));
        return !met;
      });
      if (ended) return *ended;
      if (!met) {
        end = state.bytePos;
        return ScanEnd::Broken;
      }
      segment = met->segment;
      d = met->decoding;
      index = met->index;
      mcu = state.mcu;
    }
  }

 private:
  // Whether the scan's last MCU, followed by the one starting at `mark`,
  // ends it: the marker stands at that start's byte.
  ScanEnd endsAt(std::optional<uint64_t> mark, uint64_t& end) const {
    if (!mark) {  // inside a decoding's data: no marker there
      end = data_.size();
      return ScanEnd::Broken;
    }
    end = (*mark + 7) / 8;
    const uint8_t* pair = data_.pairAt(end);
    return pair && pair[0] == 0xFF && pair[1] != 0x00 ? ScanEnd::Complete : ScanEnd::Broken;
  }

  const HeldData& data_;
  Reader reader_;
  const ScanPlan& open_;
  uint64_t mcus_;
};

// Reads ahead of the decoding, for as long as it lives: the unreadable
// sectors they meet are not noted as the walk's (the decoding notes those
// it went through).
class LookAhead {
 public:
  explicit LookAhead(Source& source) : source_(source), met_(source.takeUnreadableMet()) {}
  ~LookAhead() {
    source_.takeUnreadableMet();
    if (met_.first != Source::kNoSector) source_.noteUnreadableMet(met_.first, met_.readTo);
  }
  LookAhead(const LookAhead&) = delete;
  LookAhead& operator=(const LookAhead&) = delete;

 private:
  Source& source_;
  const Source::UnreadableMet met_;
};

// Where the data from `from` on ends: the first 0xFF that is not a stuffed
// zero's; 0 where none lies within kMostHeld or before the cursor's limit.
uint64_t dataEnd(Cursor& c, uint64_t from) {
  for (uint64_t at = from; at - from <= kMostHeld;) {
    size_t available = 0;
    if (!c.seek(at)) return 0;
    const uint8_t* p = c.span(2, available);
    if (!p) return 0;
    const auto* ff = static_cast<const uint8_t*>(std::memchr(p, 0xFF, available - 1));
    if (!ff) {
      at += available - 1;
      continue;
    }
    at += static_cast<uint64_t>(ff - p);
    if (ff[1] != 0x00) return at;
    at += 2;
  }
  return 0;
}

ScanEnd oneThread(Cursor& c, const ScanPlan& plan, uint64_t from, uint64_t& reached) {
  ScanState state;
  state.bytePos = from;
  const ScanEnd end = DecodeScan(c, plan, state);
  reached = end == ScanEnd::Complete ? c.pos() : state.bytePos;
  return end;
}

}  // namespace
}  // namespace jpeg_scan_on_threads

ScanThreads MachineScanThreads() {
  static const ScanThreads machine{std::clamp(std::thread::hardware_concurrency(), 1u, 8u),
                                   512 * 1024};
  return machine;
}

ScanEnd CheckWholeScan(Cursor& c, const ScanPlan& plan, uint64_t from, uint64_t& reached,
                       const ScanThreads& threads) {
  if (plan.restartInterval || threads.threads < 2 || plan.mcus == 0)
    return jpeg_scan_on_threads::oneThread(c, plan, from, reached);
  uint64_t length = 0;
  size_t count = 0;
  thread_local jpeg_scan_on_threads::HeldMemory memory;
  uint8_t* bytes = nullptr;
  {
    const jpeg_scan_on_threads::LookAhead lookAhead(c.source());
    const uint64_t end = jpeg_scan_on_threads::dataEnd(c, from);
    length = end > from ? end - from : 0;
    count = static_cast<size_t>(
        std::min<uint64_t>(threads.threads, length / std::max<uint64_t>(threads.leastSegment, 1)));
    bytes = count >= 2 ? memory.get(length + 2) : nullptr;
    if (bytes && (!c.seek(from) || !c.read(bytes, length + 2))) bytes = nullptr;
  }
  if (!bytes) return jpeg_scan_on_threads::oneThread(c, plan, from, reached);

  BuildGroups(plan);  // before the threads share the tables
  ScanPlan open = plan;
  open.mcus = UINT64_MAX;  // a guess does not know which MCU it starts at
  jpeg_scan_on_threads::HeldData data(bytes, length + 2, from);
  std::vector<jpeg_scan_on_threads::Segment> segments(count);
  for (size_t s = 0; s < count; ++s) {
    segments[s].from = from + length * s / count;
    segments[s].to = from + length * (s + 1) / count;
  }
  std::vector<std::thread> running;
  for (size_t s = 1; s < count; ++s) {
    try {
      running.emplace_back(jpeg_scan_on_threads::decodeSegment, std::ref(data), std::cref(open),
                           std::ref(segments[s]), s + 1 == count, nullptr);
    } catch (const std::system_error&) {
      break;  // no thread to be had: the true decoding goes through those segments itself
    }
  }
  ScanState start;
  start.bytePos = from;
  decodeSegment(data, open, segments[0], false, &start);
  for (std::thread& t : running) t.join();

  const ScanEnd result =
      jpeg_scan_on_threads::Stitch(data, open, plan.mcus).follow(segments, reached);
  c.wentThrough(from, reached);
  if (result == ScanEnd::Complete) c.seek(reached);
  return result;
}

}  // namespace mennick
