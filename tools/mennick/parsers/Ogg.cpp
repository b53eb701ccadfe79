// Ogg (Vorbis, Opus, FLAC and Theora in Ogg): a walk over the pages, each
// checked by its CRC, from the page that begins the first logical stream
// until every stream that began has ended; a stream cut short ends with its
// last whole page. A file whose first stream is Opus is named OPUS.
// Checked: every page, by its CRC. Past unreadable sectors the walk goes on
// at the first page whose CRC holds of a stream that began, later in it than
// the pages read. In write
// mode an Ogg cut short is tried as two pieces around other data: every
// page's CRC tells right bytes from wrong ones.
#include "ParserList.h"
#include "GapSearch.h"
#include "OggCrc.h"
#include "PastHoles.h"
#include "../Bytes.h"
#include "../Cursor.h"
#include "../Source.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace mennick {
namespace ogg {
namespace {

constexpr uint8_t kBeginsStream = 2, kEndsStream = 4;
constexpr size_t kMaxOpenStreams = 64;
constexpr size_t kHeaderLength = 27;  // up to the segment table
constexpr size_t kMostPageBytes = kHeaderLength + 255 + 255 * 255;

// The search for the second piece of a file split around other data.
constexpr uint64_t kMaxGap = 64ull << 20;   // the most bytes between the pieces
constexpr uint64_t kMaxGapTries = 1 << 16;  // joins tried, at the most

bool opensPage(const uint8_t* h) { return std::memcmp(h, "OggS", 4) == 0 && h[4] == 0; }

// The length of the page whose header, its segment table whole, `h` holds.
size_t lengthGiven(const uint8_t* h) {
  size_t length = kHeaderLength + h[26];
  for (int i = 0; i < h[26]; ++i) length += h[kHeaderLength + i];
  return length;
}

// The length the page header at the cursor gives its page, or 0 when no
// header is there.
size_t claimedLength(Cursor& c) {
  const uint8_t* h = c.peek(kHeaderLength);
  if (!h || !opensPage(h)) return 0;
  // each peek may move the bytes: read only through the latest one
  const uint8_t* withTable = c.peek(kHeaderLength + h[26]);
  return withTable ? lengthGiven(withTable) : 0;
}

// The length of the page at the cursor, or 0 when none is there or its CRC
// fails.
size_t pageLength(Cursor& c) {
  const size_t length = claimedLength(c);
  const uint8_t* page = length ? c.peek(length) : nullptr;
  return page && OggPageCrc(page, length) == le32(page + 22) ? length : 0;
}

// The streams that began and have not ended, as far as the walk went (by
// serial number: the sequence number of the last page read of each).
using OpenStreams = std::map<uint32_t, uint32_t>;
struct Walk {
  OpenStreams open;
  uint64_t end = 0;  // of the last page of the file, from its start
  bool opus = false;

  Found found() const { return end ? Found{end, opus ? "OPUS" : "OGG", true} : Found{}; }
};

// Past unreadable sectors that broke the page at `at`: moves the cursor to
// the first page within a page's length of their end whose CRC holds, of a
// stream that began, later in it than the pages read.
bool pagePast(Cursor& c, const Walk& walk, uint64_t at) {
  return FindMarkedPlace(c, "OggS", PastHole(c, at, c.readTo()), kMostPageBytes, [&](uint64_t) {
    const uint8_t* h = pageLength(c) ? c.peek(kHeaderLength) : nullptr;
    const auto stream = h ? walk.open.find(le32(h + 14)) : walk.open.end();
    return stream != walk.open.end() && !(h[5] & kBeginsStream) && le32(h + 18) > stream->second;
  });
}

// Walks the pages from the cursor on: true where every stream that began
// has ended, false where a page fails or is none of the file's.
bool walkPages(Cursor& c, Walk& walk) {
  for (;;) {
    const uint64_t at = c.pos();
    c.beginReads();
    size_t length = pageLength(c);
    if (!length && walk.end && pagePast(c, walk, at)) length = pageLength(c);
    if (!length) return false;
    const uint8_t* h = c.peek(length);  // the whole page: pageLength has read it
    const uint8_t flags = h[5];
    const uint32_t serial = le32(h + 14), sequence = le32(h + 18);
    if (walk.end == 0) {
      if (!(flags & kBeginsStream)) return false;
      walk.opus = length >= 35u + h[26] && std::memcmp(h + 27 + h[26], "OpusHead", 8) == 0;
    }
    if (flags & kBeginsStream) {
      if (walk.open.size() >= kMaxOpenStreams || !walk.open.emplace(serial, sequence).second)
        return false;
    } else if (!walk.open.count(serial)) {
      return false;  // a page of another file
    }
    walk.open[serial] = sequence;
    if (flags & kEndsStream) walk.open.erase(serial);
    c.skip(length);
    walk.end = c.pos();
    if (walk.open.empty()) return true;
  }
}

}  // namespace
}  // namespace ogg

Found ParseOgg(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  ogg::Walk walk;
  const bool ended = walkPages(c, walk);
  Found found = walk.found();
  found.cutShort = !ended;
  return found;
}

namespace ogg {
namespace {

// The length of the header `h` holds (its segment table whole; `n` bytes
// of it are there) where it is a page of one of the streams in `open`,
// with its page's length; else 0.
size_t headerLength(const uint8_t* h, size_t n, const OpenStreams& open, size_t& pageLength) {
  if (n < kHeaderLength || !opensPage(h) || h[5] & kBeginsStream || !open.count(le32(h + 14)) ||
      n < kHeaderLength + h[26])
    return 0;
  pageLength = lengthGiven(h);
  return kHeaderLength + h[26];
}

// Whether a page header begins at `at` on `source`.
bool pageStartsAt(Source& source, uint64_t at) {
  uint8_t h[5];
  return source.read(at, h, sizeof h) == sizeof h && opensPage(h);
}

}  // namespace
}  // namespace ogg

// A file split in two around other data: the walk breaks at the page that
// holds the end of the first piece (its CRC fails), or, where the first
// piece ends between pages, at the first page that is none of the file's.
// A gap fits where the page after the split one begins with "OggS" past
// it, at the place the split page's header puts it; it is kept when the
// split page's CRC holds across the joint and every stream then ends.
// Where the first piece ends inside the split page's header, that header
// is read across each gap tried: it must name one of the file's open
// streams, and the page after it must begin where it says.
Found CarveOggAcrossGap(Source& source, uint64_t start, uint64_t maxLength, Gap& gap) {
  if (!gap.budget) return {};  // (it tells no first piece)
  ogg::Walk first;
  Cursor c(source, start, maxLength);
  if (walkPages(c, first) || !first.end) return {};
  const uint64_t pageAt = start + first.end;  // where the walk broke, on the source
  // A header whole in the first piece gives the split page's length.
  const size_t claimed = ogg::claimedLength(c);
  const bool split = claimed && !ogg::pageLength(c);
  const uint8_t* header = split ? c.peek(ogg::kHeaderLength) : nullptr;
  // where the page after the one split begins, as the first piece shows it
  const uint64_t next = pageAt + (split ? claimed : 0);
  // the file ends with the split page: no page need follow it
  auto endsTheFile = [&](const uint8_t* h) {
    return h[5] & ogg::kEndsStream && first.open.size() == 1 && first.open.count(le32(h + 14));
  };
  const bool lastPage = header && endsTheFile(header);
  const GapSearch search{start, split ? pageAt + ogg::kHeaderLength + header[26] - 1 : pageAt - 1,
                         split ? next - 1 : pageAt, ogg::kMaxGap, ogg::kMaxGapTries};
  auto pageFollows = [&](Source& cached, uint64_t length) {
    return lastPage || ogg::pageStartsAt(cached, next + length);
  };
  auto streamsEnd = [&](Source& joined, uint64_t at, uint64_t) -> std::optional<Found> {
    // a first piece that ends before the break (where the source's ranges
    // were put together) is walked again from the file's start
    ogg::Walk rest = at >= pageAt ? first : ogg::Walk{};
    Cursor pieces(joined, 0, std::min(maxLength, joined.size()));
    if (!pieces.seek(rest.end) || !walkPages(pieces, rest)) return Found{};
    return rest.found();
  };
  const Found joined = SearchGap(source, search, pageFollows, streamsEnd, gap);
  // the sector boundary where the first piece ends, if it lies in the page's header
  const uint64_t boundary = (pageAt / kPieceStep + 1) * kPieceStep;
  if (joined.length || boundary > pageAt + ogg::kHeaderLength + 255) return joined;
  std::array<uint8_t, ogg::kHeaderLength + 255> before{};
  const size_t inFirst = static_cast<size_t>(boundary - pageAt);
  if (source.read(pageAt, before.data(), inFirst) != inFirst) return {};
  auto headerFollows = [&](Source& cached, uint64_t length) {
    std::array<uint8_t, ogg::kHeaderLength + 255> h = before;
    const size_t got = cached.read(boundary + length, h.data() + inFirst, h.size() - inFirst);
    size_t pageLength = 0;
    const size_t headerEnd = ogg::headerLength(h.data(), inFirst + got, first.open, pageLength);
    if (!headerEnd || headerEnd <= inFirst) return false;
    return endsTheFile(h.data()) || ogg::pageStartsAt(cached, pageAt + pageLength + length);
  };
  return SearchGap(source, {start, boundary - 1, boundary, ogg::kMaxGap, ogg::kMaxGapTries},
                   headerFollows, streamsEnd, gap);
}

}  // namespace mennick
