// PNG: a chunk walk from the signature to IEND, each chunk by its length; the
// header chunk's checksum must hold. Checked: the chain of chunks, each
// header where the chunk before it ends. A chunk that holds unreadable
// sectors is passed by its length; past a header in them the walk goes on
// at the next image-data or end chunk whose checksum holds. In write mode a PNG whose walk breaks
// is tried as two pieces around other data: every chunk's CRC-32 tells
// right bytes from wrong ones.
#include "ParserList.h"
#include "Crc32.h"
#include "GapSearch.h"
#include "WalkedChains.h"
#include "../Bytes.h"
#include "../Cursor.h"
#include "../Source.h"

#include <algorithm>
#include <optional>
#include <vector>
#include <zlib.h>

namespace mennick {
namespace png {
namespace {

// The search for the second piece of a picture split around other data.
constexpr uint64_t kPngMaxGap = 64ull << 20;   // the most bytes between the pieces
constexpr uint64_t kPngMaxGapTries = 1 << 16;  // joins tried, at the most
constexpr uint64_t kCrcBudget = 256ull << 20;  // the most bytes one search sums

bool isChunkHeader(const uint8_t* chunk) {
  if (be32(chunk) > 0x7FFFFFFF) return false;
  for (int i = 4; i < 8; ++i) {
    uint8_t ch = chunk[i] | 0x20;
    if (ch < 'a' || ch > 'z') return false;
  }
  return true;
}

// Where a walk that checks every chunk's CRC-32 broke: at the first chunk
// whose sum fails, or, where all before it held, at a header that is none.
struct Break {
  bool found = false;
  uint64_t chunkAt = 0;  // from the picture's start
  uint32_t length = 0;   // of its data
  bool noHeader = false;
};

// Past a hole the next chunk's header lies this near its end.
constexpr uint64_t kChunkReach = 1 << 20;

// Past unreadable sectors that broke the chunk walk: moves the cursor to the
// first image-data or end chunk from `from` on, within kChunkReach, whose
// CRC-32 holds.
bool chunkPast(Cursor& c, uint64_t from) {
  uint64_t next = ForwardSearch::kNone;
  const uint64_t to = c.origin() + std::min(c.limit(), from + kChunkReach);
  for (const char* type : {"IDAT", "IEND"}) {
    ForwardSearch& search = c.source().search(type);
    for (uint64_t at = c.origin() + from + 4; next == ForwardSearch::kNone || at < next; ++at) {
      at = search.next(at, std::min(to, next));
      if (at == ForwardSearch::kNone || !c.seek(at - 4 - c.origin())) break;
      const uint8_t* header = c.peek(8);
      uint32_t crc = 0, stored = 0;
      if (header && isChunkHeader(header) && c.skip(4) && AddCrc32(c, 4ull + be32(header), crc) &&
          c.be32(stored) && crc == stored)
        next = at - 4;
    }
  }
  return next != ForwardSearch::kNone && c.seek(next - c.origin());
}

// Reads the chunk at the cursor and moves past it; with `broken`, its
// CRC-32 is checked and a break noted.
ChainRecord readChunk(Cursor& c, Break* broken) {
  const uint64_t at = c.pos();
  const uint8_t* chunk = c.peek(8);
  if (!chunk) return ChainRecord::Broke;
  if (!isChunkHeader(chunk)) {
    if (broken) *broken = {true, at, 0, true};
    return ChainRecord::Broke;
  }
  const uint32_t length = be32(chunk);
  const bool end = be32(chunk + 4) == 0x49454E44;  // IEND
  if (broken) {
    uint32_t crc = 0, stored = 0;
    if (!c.skip(4) || !AddCrc32(c, 4ull + length, crc) || !c.be32(stored))
      return ChainRecord::Broke;
    if (crc != stored) {
      *broken = {true, at, length, false};
      return ChainRecord::Broke;
    }
  } else if (!c.skip(8ull + length + 4)) {
    return ChainRecord::Broke;
  }
  return end ? ChainRecord::Last : ChainRecord::Next;
}

// The picture's chunks from its IHDR on, to IEND; with `broken`, every
// chunk's CRC-32 is checked and the break noted. Without it, a walk that
// comes to a chunk a walk before read right ends as that one did.
Found walkPng(Source& source, uint64_t start, uint64_t maxLength, Break* broken) {
  Cursor c(source, start, maxLength);
  const uint8_t* ihdr = c.peek(8 + 8 + 13 + 4);
  if (!ihdr || be32(ihdr + 8) != 13 || be32(ihdr + 12) != 0x49484452 ||
      Crc32(ihdr + 12, 4 + 13) != be32(ihdr + 12 + 4 + 13))
    return {};
  c.skip(8);
  bool whole = false;
  if (broken) {
    ChainRecord read;
    while ((read = readChunk(c, broken)) == ChainRecord::Next) {
    }
    whole = read == ChainRecord::Last;
  } else {
    whole = WalkChain(
                c, "png chunks", UINT64_MAX, [&](NoTally&) { return readChunk(c, nullptr); },
                [](const NoTally&) { return true; },
                [&](uint64_t, uint64_t hole) { return png::chunkPast(c, c.holeEnd(hole)); })
                .whole;
  }
  return whole ? Found{c.pos(), "PNG", true} : Found{};
}

// The CRC-32 of a chunk split at each sector boundary `ends` of its bytes,
// without reading it once per boundary: sums of the first piece up to each
// boundary, and for a gap length, of the second piece from each boundary on,
// put together.
class SplitChunkSums {
 public:
  // The chunk's type and data lie at [from, to) on the source; `ends`
  // ascending, inside it.
  SplitChunkSums(Source& source, uint64_t from, uint64_t to, std::vector<uint64_t> ends)
      : source_(source), from_(from), to_(to), ends_(std::move(ends)) {
    Cursor c(source_, from_, to_ - from_);
    uint32_t crc = 0;
    for (uint64_t end : ends_) {
      if (!AddCrc32(c, end - (from_ + c.pos()), crc)) break;
      firsts_.push_back(crc);
    }
  }

  // The sum of the chunk whose first piece ends at `at` (one of the ends)
  // and whose second begins `length` bytes later; false when unknown.
  bool sum(uint64_t at, uint64_t length, uint32_t& crc) {
    if (length != length_) secondsFor(length);
    const auto end = std::lower_bound(ends_.begin(), ends_.end(), at);
    if (end == ends_.end() || *end != at) return false;
    const auto k = static_cast<size_t>(end - ends_.begin());
    if (k >= firsts_.size() || k >= seconds_.size()) return false;
    crc = static_cast<uint32_t>(
        ::crc32_combine(firsts_[k], seconds_[k], static_cast<z_off_t>(to_ - at)));
    return true;
  }

  uint64_t summed() const { return summed_; }

 private:
  // The sums from each end on, to the chunk's end, of the bytes `length`
  // further on: one pass over them, from the last end back.
  void secondsFor(uint64_t length) {
    length_ = length;
    seconds_.assign(ends_.size(), 0);
    std::vector<uint32_t> pieces(ends_.size());
    Cursor c(source_, ends_.front() + length, to_ - ends_.front());
    for (size_t k = 0; k < ends_.size(); ++k) {
      const uint64_t pieceEnd = k + 1 < ends_.size() ? ends_[k + 1] : to_;
      uint32_t crc = 0;
      if (!AddCrc32(c, pieceEnd - ends_[k], crc)) return seconds_.clear();
      pieces[k] = crc;
    }
    summed_ += to_ - ends_.front();
    uint32_t after = 0;
    for (size_t k = ends_.size(); k-- > 0;) {
      const uint64_t pieceEnd = k + 1 < ends_.size() ? ends_[k + 1] : to_;
      after = static_cast<uint32_t>(
          ::crc32_combine(pieces[k], after, static_cast<z_off_t>(to_ - pieceEnd)));
      seconds_[k] = after;
    }
  }

  Source& source_;
  uint64_t from_, to_;
  std::vector<uint64_t> ends_;
  std::vector<uint32_t> firsts_, seconds_;
  uint64_t length_ = UINT64_MAX;
  uint64_t summed_ = 0;
};

}  // namespace
}  // namespace png

Found ParsePng(Source& source, uint64_t start, uint64_t maxLength) {
  return png::walkPng(source, start, maxLength, nullptr);
}

// A picture split in two around other data: the first chunk whose CRC-32
// fails holds the end of the first piece (or, where every sum held, the
// first piece ends where a header is none). Each gap is kept only when the
// chunk that follows the split one past the gap has a sum that holds, the
// split chunk's sum holds over the two pieces, and the whole picture then
// walks to its end with every sum holding.
Found CarvePngAcrossGap(Source& source, uint64_t start, uint64_t maxLength, Gap& gap) {
  if (!gap.budget) return {};  // (it tells no first piece)
  png::Break broken;
  if (walkPng(source, start, maxLength, &broken).length || !broken.found) return {};
  const uint64_t chunkAt = start + broken.chunkAt;
  // where the chunk after the split one begins, as the first piece shows it
  const uint64_t next = broken.noHeader ? chunkAt : chunkAt + 12 + broken.length;
  // a split chunk's header and sum lie whole in its pieces
  const GapSearch search{start, broken.noHeader ? next - 1 : chunkAt + 8,
                         broken.noHeader ? next : next - 4, png::kPngMaxGap, png::kPngMaxGapTries};
  std::vector<uint64_t> ends = FirstPieceEnds(search);  // inside the split chunk, ascending
  std::reverse(ends.begin(), ends.end());
  if (ends.empty()) return {};
  std::optional<png::SplitChunkSums> sums;
  if (!broken.noHeader) sums.emplace(source, chunkAt + 4, next - 4, ends);
  // the search reads the chunks past each gap; the split chunk's sums are
  // read here
  gap.budget = std::min(gap.budget, png::kCrcBudget);
  auto spent = [&](uint64_t more) {
    return gap.searched + (sums ? sums->summed() : 0) + more > gap.budget;
  };
  // past the gap, a chunk whose sum holds
  auto chunkFollows = [&](Source& cached, uint64_t length) {
    uint8_t header[8];
    if (cached.read(next + length, header, 8) != 8 || !png::isChunkHeader(header)) return false;
    const uint64_t sumLength = 4ull + be32(header);
    if (next + length + 8 + sumLength > cached.size() || spent(sumLength)) return false;
    Cursor c(cached, next + length + 4, sumLength + 4);
    uint32_t crc = 0, stored = 0;
    return AddCrc32(c, sumLength, crc) && c.be32(stored) && crc == stored;
  };
  auto sumsHold = [&](Source& joined, uint64_t at, uint64_t length) -> std::optional<Found> {
    if (spent(0)) return std::nullopt;
    if (sums) {
      uint32_t crc = 0;
      uint8_t stored[4];
      if (!sums->sum(at, length, crc) || source.read(next + length - 4, stored, 4) != 4 ||
          crc != be32(stored))
        return Found{};
    }
    png::Break again;
    const Found whole = walkPng(joined, 0, std::min(maxLength, joined.size()), &again);
    return again.found ? Found{} : whole;
  };
  const Found found = SearchGap(source, search, chunkFollows, sumsHold, gap);
  if (sums) gap.searched += sums->summed();
  return found;
}

}  // namespace mennick
