// Web fonts, WOFF and WOFF2: the header gives the file's length, and the
// parser takes it only where the structures it names agree with it: every
// compressed table (WOFF), or the table directory and the one compressed
// stream that follows it (WOFF2), then the metadata and private blocks,
// each on a four-byte boundary; the file ends where the last of them ends,
// padded to four bytes at the most. Checked: every compressed table or
// stream, decoded, and the blocks after them where the header puts them.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>

namespace mennick {
namespace woff {
namespace {

constexpr uint32_t kWoff = 0x774F4646, kWoff2 = 0x774F4632, kCollection = 0x74746366;
constexpr size_t kWoffHeader = 44, kWoff2Header = 48, kWoffTable = 20;
constexpr uint16_t kMaxTables = 1024;
constexpr uint8_t kArbitraryTag = 63, kGlyf = 10, kLoca = 11;

uint64_t padded(uint64_t n) { return (n + 3) / 4 * 4; }

// The metadata and private blocks (offset and length at `blocks` and 12
// bytes on), each aligned and after `end`; false when one lies elsewhere.
bool addBlocks(const uint8_t* blocks, uint64_t& end) {
  for (const uint8_t* block : {blocks, blocks + 12}) {
    const uint64_t offset = be32(block), length = be32(block + 4);
    if (offset == 0 && length == 0) continue;
    if (length == 0 || offset % 4 != 0 || offset < end) return false;
    end = offset + length;
  }
  return true;
}

// A number of WOFF2's table directory: 7 bits a byte, at most five bytes.
bool base128(Cursor& c, uint32_t& value) {
  uint64_t v = 0;
  for (int i = 0; i < 5; ++i) {
    uint8_t b = 0;
    if (!c.u8(b) || (i == 0 && b == 0x80)) return false;
    v = v << 7 | (b & 0x7F);
    if (v > 0xFFFFFFFF) return false;
    if (!(b & 0x80)) return value = static_cast<uint32_t>(v), true;
  }
  return false;
}

// The end of the tables of a WOFF file; 0 when the directory is not sound.
uint64_t woffTablesEnd(Cursor& c, uint16_t tables, uint64_t length) {
  const uint64_t dataStart = kWoffHeader + kWoffTable * tables;
  uint64_t end = dataStart;
  c.seek(kWoffHeader);
  for (uint16_t i = 0; i < tables; ++i) {
    const uint8_t* t = c.peek(kWoffTable);
    if (!t) return 0;
    const uint64_t offset = be32(t + 4), compressed = be32(t + 8), original = be32(t + 12);
    if (offset % 4 != 0 || offset < dataStart || compressed == 0 || compressed > original ||
        offset + compressed > length)
      return 0;
    end = std::max(end, offset + compressed);
    c.skip(kWoffTable);
  }
  return end;
}

// The end of the table directory of a WOFF2 file; 0 when it is not sound.
uint64_t woff2DirectoryEnd(Cursor& c, uint16_t tables) {
  c.seek(kWoff2Header);
  for (uint16_t i = 0; i < tables; ++i) {
    uint8_t flags = 0;
    if (!c.u8(flags)) return 0;
    const uint8_t tag = flags & 0x3F, transform = flags >> 6;
    if (tag == kArbitraryTag && !c.skip(4)) return 0;
    uint32_t original = 0, transformed = 0;
    if (!base128(c, original)) return 0;
    const bool glyphs = tag == kGlyf || tag == kLoca;
    if ((glyphs ? transform == 0 : transform != 0) && !base128(c, transformed)) return 0;
  }
  return c.pos();
}

}  // namespace
}  // namespace woff

Found ParseWoff(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* p = c.peek(woff::kWoff2Header);
  if (!p) return {};
  uint8_t h[woff::kWoff2Header];
  std::copy(p, p + woff::kWoff2Header, h);
  const uint32_t signature = be32(h), flavor = be32(h + 4);
  const uint64_t length = be32(h + 8);
  const uint16_t tables = be16(h + 12);
  if ((signature != woff::kWoff && signature != woff::kWoff2) || tables == 0 ||
      tables > woff::kMaxTables || be16(h + 14) != 0 || !c.holds(length))
    return {};
  uint64_t end = 0;
  if (signature == woff::kWoff) {
    end = woff::woffTablesEnd(c, tables, length);
    if (!end || !woff::addBlocks(h + 24, end)) return {};
  } else {
    if (flavor == woff::kCollection) return {};  // font collections: not taken apart
    const uint64_t directoryEnd = woff::woff2DirectoryEnd(c, tables), compressed = be32(h + 20);
    if (!directoryEnd || compressed == 0) return {};
    end = directoryEnd + compressed;
    if (!woff::addBlocks(h + 28, end)) return {};
  }
  if (length < end || length > woff::padded(end)) return {};
  return {length, signature == woff::kWoff ? "WOFF" : "WOFF2", true};
}

}  // namespace mennick
