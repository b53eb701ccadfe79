// TAR (POSIX and GNU): a walk over the 512-byte headers, each checked by its
// checksum, and the data blocks they announce, up to the two zero blocks that
// end the archive. The zeros that fill the last 10 KiB record belong to the
// file as well. Checked: each header, by its checksum, where the data before
// it ends. Past unreadable sectors that hold a header (zeros that end no
// archive) the walk goes on at the next header on its grid whose checksum
// holds, within 16 MiB.
#include "ParserList.h"
#include "BrokenWalks.h"
#include "PastHoles.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mennick {
namespace tar {
namespace {

constexpr uint64_t kBlock = 512, kRecord = 20 * kBlock;
constexpr uint64_t kTarMaxEntries = 1u << 24;
constexpr uint64_t kMagicAt = 257;
// Past a hole the next header lies this near its end.
constexpr uint64_t kHeaderReach = 16ull << 20;
bool allZero(const uint8_t* p, size_t n) {
  return std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
}

// A numeric field: octal digits, or base-256 when the first byte has its top bit.
bool readNumber(const uint8_t* field, size_t width, uint64_t& value) {
  value = 0;
  if (field[0] & 0x80) {
    for (size_t i = 1; i < width; ++i) {
      if (value >> 55) return false;
      value = value << 8 | field[i];
    }
    return (field[0] & 0x7F) == 0;
  }
  size_t i = 0;
  while (i < width && field[i] == ' ') ++i;
  for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i)
    value = value << 3 | (field[i] - '0');
  return i == width || field[i] == 0 || field[i] == ' ';
}

bool checksumHolds(const uint8_t* h) {
  uint64_t stored = 0;
  if (!readNumber(h + 148, 8, stored)) return false;
  uint64_t sum = 8 * ' ';
  for (size_t i = 0; i < kBlock; ++i)
    if (i < 148 || i >= 156) sum += h[i];
  return sum == stored;
}

bool isHeader(const uint8_t* h) {
  return std::memcmp(h + kMagicAt, "ustar", 5) == 0 && checksumHolds(h);
}

// Past the unreadable sectors in the header block at `at`: moves the cursor
// to the next header on the archive's grid of blocks.
bool headerPast(Cursor& c, uint64_t at) {
  const uint64_t from = NextOnGrid(c.holeEnd(c.holeIn(at, at + kBlock)), at, kBlock);
  if (!FindMarkedPlace(c, "ustar", from + kMagicAt, kHeaderReach, [&](uint64_t mark) {
        const uint8_t* h =
            (mark - kMagicAt) % kBlock == 0 && c.seek(mark - kMagicAt) ? c.peek(kBlock) : nullptr;
        return h && isHeader(h);
      }))
    return false;
  return c.seek(c.pos() - kMagicAt);
}

}  // namespace
}  // namespace tar

namespace tar {
namespace {

// Walks the archive's headers from the cursor's start; those it passed
// after the first go into `passed`. Nothing where the walk breaks.
Found walkTar(Cursor& c, std::vector<PassedHead>& passed) {
  for (uint64_t entries = 0; entries < kTarMaxEntries; ++entries) {
    const uint64_t at = c.pos();
    const uint8_t* h = c.peek(kBlock);
    if (!h) return {};
    if (entries && c.holeIn(at, at + kBlock) != Cursor::kNoHole && headerPast(c, at)) continue;
    if (!c.seek(at) || !(h = c.peek(kBlock))) return {};
    if (allZero(h, kBlock)) {
      if (entries == 0 || !c.skip(kBlock) || !(h = c.peek(kBlock)) || !allZero(h, kBlock))
        return {};
      c.skip(kBlock);
      uint64_t end = c.pos();
      // the rest of the record, when it is there and all zeros
      uint64_t recordEnd = (end + kRecord - 1) / kRecord * kRecord;
      const uint8_t* rest = recordEnd <= c.limit() ? c.peek(recordEnd - end) : nullptr;
      Found found{rest && allZero(rest, recordEnd - end) ? recordEnd : end, "TAR", true};
      // (two blocks of unreadable sectors tell no end)
      found.cutShort = c.holeIn(at + kBlock, at + 2 * kBlock) != Cursor::kNoHole &&
                       c.holeIn(at, at + kBlock) != Cursor::kNoHole;
      return found;
    }
    uint64_t size = 0;
    if (!isHeader(h) || !readNumber(h + 124, 12, size)) return {};
    const uint8_t type = h[156];
    if (type == '1' || type == '2' || type == '3' || type == '4' || type == '5' || type == '6')
      size = 0;
    if (c.pos() > 0) passed.push_back({c.origin() + c.pos(), 0, {}, false});
    if (size > c.limit() || !c.skip(kBlock + (size + kBlock - 1) / kBlock * kBlock)) return {};
  }
  passed.clear();  // (a walk stopped by its count of entries is no break)
  return {};
}

}  // namespace
}  // namespace tar

Found ParseTar(Source& source, uint64_t start, uint64_t maxLength) {
  return WalkUnlessBroken(source, "tar", start, maxLength, tar::walkTar);
}

}  // namespace mennick
