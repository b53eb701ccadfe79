// SQLite databases: the page size times the page count of the header, taken
// only when the header says the count is current (its "valid for" number
// equals the change counter). Each page past the first is then read at its
// head: a b-tree page's header (its kind, its cell count within the page,
// its cell content area past the cell pointers, its right child a page of
// the file), or else the number of the next page of an overflow chain or a
// free-list trunk (no page past the file). Where every page reads so, the
// database holds no free-list page and no pointer map (whose pages hold
// anything) and the heads lie no more than 4 KiB apart, the database is a
// checked file. Where one page does not read so, another file lies in its
// span (a database laid around other files): it is the header's length
// over bytes nothing checks. A database's head begins only a file.
//
// The pages' walk is a chain's (WalkedChains.h), kept by the page size,
// the bytes of a page a b-tree uses and the page count, which tell how
// each page reads: a disk of headers that each lead into the same pages
// is walked about once, wherever each header's database ends.
#include "ParserList.h"
#include "WalkedChains.h"
#include "../Bytes.h"
#include "../Cursor.h"
#include "../Source.h"

#include <cstring>

namespace mennick {
namespace sqlite {
namespace {

constexpr uint32_t kMostCheckedPageBytes = 4096;  // every cluster of a volume holds a page head
// What the pages' walk depends on besides where it reaches and where the
// database ends.
struct PagesKey {
  uint32_t pageSize = 0, usable = 0, pages = 0;
  bool operator==(const PagesKey&) const = default;
};
using WalkedPages = WalkedChains<NoTally, PagesKey>;

// Whether the page at `at` (its b-tree header `offset` bytes in) reads as a
// page of a database of `pages` pages.
bool pageReads(Source& source, uint64_t at, uint32_t offset, uint32_t usable, uint32_t pages) {
  uint8_t h[12];
  if (source.read(at + offset, h, sizeof h) != sizeof h) return false;
  const uint8_t kind = h[0];
  if (kind != 2 && kind != 5 && kind != 10 && kind != 13) return be32(h) <= pages;  // a chain's link
  const bool interior = kind == 2 || kind == 5;
  const uint32_t freeBlock = be16(h + 1), cells = be16(h + 3),
                 content = be16(h + 5) == 0 ? 65536 : be16(h + 5);
  const uint32_t pointersEnd = offset + (interior ? 12 : 8) + 2 * cells;
  if (freeBlock && (freeBlock < pointersEnd || freeBlock >= usable)) return false;
  if (content < pointersEnd || content > usable || h[7] > 60) return false;
  return !interior || (be32(h + 8) >= 2 && be32(h + 8) <= pages);
}

// Where the first page past the first that does not read right begins, on
// the source (0: every page up to `end` reads right).
uint64_t firstBrokenPage(Source& source, uint64_t start, uint64_t end, uint32_t pageSize,
                         uint32_t usable, uint32_t pages) {
  WalkedPages::Walk walk(source, "sqlite pages", {pageSize, usable, pages}, end);
  using Closing = WalkedPages::Closing;
  for (uint64_t at = start + pageSize;;) {
    if (at >= end) {
      walk.ended({Closing::Open, at, at});
      return 0;
    }
    if (const auto known = walk.known(at)) {
      walk.take(at, *known);
      if (known->ends) {
        walk.ended(known->ending);
        return known->ending.at;
      }
      at = known->goOnAt;
      continue;
    }
    if (!pageReads(source, at, 0, usable, pages)) {
      walk.ended({Closing::Broke, at, at});
      return at;
    }
    walk.passed(at);
    at += pageSize;
  }
}

}  // namespace
}  // namespace sqlite

Found ParseSqlite(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(100);
  if (!h || std::memcmp(h, "SQLite format 3", 16) != 0) return {};
  uint32_t pageSize = be16(h + 16) == 1 ? 65536 : be16(h + 16);
  if (pageSize < 512 || (pageSize & (pageSize - 1)) || h[21] != 64 || h[22] != 32 || h[23] != 32)
    return {};
  uint32_t changes = be32(h + 24), pages = be32(h + 28), validFor = be32(h + 92);
  if (pages == 0 || changes != validFor) return {};
  const uint32_t reserved = h[20], freePages = be32(h + 36), pointerMaps = be32(h + 52);
  uint64_t length = uint64_t(pages) * pageSize;
  if (reserved >= pageSize - 480 || !c.holds(length)) return {};
  Found found{length, "SQLite"};
  found.lengthInHeader = true;
  const uint32_t usable = pageSize - reserved;
  if (!sqlite::pageReads(source, start, 100, usable, pages)) return {};
  const bool everyPageKnown = freePages == 0 && pointerMaps == 0;
  if (everyPageKnown && pageSize <= sqlite::kMostCheckedPageBytes)
    found.verified =
        !sqlite::firstBrokenPage(source, start, start + length, pageSize, usable, pages);
  return AsItsOwnFile(found);
}

}  // namespace mennick
