// TrueType and OpenType fonts: the table directory, whose search fields must
// agree with its count, names every table by offset and length; the font
// ends where its last table ends, padded to four bytes as the format lays
// every table out. Checked where every table's sum of 32-bit words (the
// head table's with its checksum adjustment left out) is the one the
// directory gives: then the directory and its tables account for the file.
#include "ParserList.h"
#include "WalkedChains.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace mennick {
namespace sfnt {
namespace {

constexpr uint32_t kHead = 0x68656164;            // "head"
constexpr uint64_t kHeadAdjustment = 8;           // where in it its checksum adjustment lies
constexpr uint64_t kMostSummed = 64ull << 20;     // a larger table is left unchecked

// The sum of the 32-bit words that stretches of a table tell.
struct Sum {
  uint32_t sum = 0;
  void add(const Sum& later) { sum += later.sum; }
};

// The word of up to 4 bytes at the cursor, padded with zeros.
uint32_t paddedWord(Cursor& c, uint64_t bytes) {
  size_t available = 0;
  const uint8_t* p = c.span(static_cast<size_t>(bytes), available);
  uint8_t word[4] = {};
  for (uint64_t i = 0; p && i < bytes && i < available; ++i) word[i] = p[i];
  return be32(word);
}

// The sum of the table's 32-bit words, its last one padded with zeros;
// the head table's without its checksum adjustment. 0 where it cannot be
// read. The words are summed in stretches that end where the source's
// 4 KiB boundaries lie, moved by the table's place in a word: tables that
// end where one summed before ends (the tables of a crafted disk's many
// heads) take its sums for the stretches it summed.
uint32_t tableSum(Cursor& c, uint64_t offset, uint64_t length, bool head) {
  if (length > kMostSummed || !c.seek(offset)) return 0;
  const uint64_t end = offset + length, phase = (c.origin() + offset) % 4;
  const WalkedChain<Sum> summed = WalkChain<Sum>(c, "sfnt sums", end, [&](Sum& stretch) {
    const uint64_t next = (c.origin() + c.pos() - phase) / 4096 * 4096 + 4096 + phase;
    const uint64_t to = std::min(next - c.origin(), end);
    while (c.pos() < to) {
      size_t available = 0;
      const uint8_t* p = c.span(static_cast<size_t>(std::min<uint64_t>(4, end - c.pos())), available);
      if (!p) return ChainRecord::Broke;
      const uint64_t n = std::min<uint64_t>({available, to - c.pos(), 64 * 1024}) / 4 * 4;
      if (n == 0) {  // the last word, short
        const uint64_t rest = end - c.pos();
        stretch.sum += paddedWord(c, rest);
        c.skip(rest);
        return ChainRecord::Last;
      }
      for (uint64_t i = 0; i < n; i += 4) stretch.sum += be32(p + i);
      c.wentThrough(c.pos(), c.pos() + n);  // (past the 4 bytes the span was asked for)
      c.skip(n);
    }
    return ChainRecord::Next;
  });
  if (!summed.whole) return 0;
  if (!head || length < kHeadAdjustment + 4) return summed.tally.sum;
  return c.seek(offset + kHeadAdjustment)
             ? summed.tally.sum - paddedWord(c, std::min<uint64_t>(4, length - kHeadAdjustment))
             : 0;
}

}  // namespace
}  // namespace sfnt

Found ParseSfnt(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(12);
  if (!h) return {};
  const uint32_t version = be32(h);
  const uint16_t tables = be16(h + 4);
  if ((version != 0x00010000 && version != 0x4F54544F) || tables == 0 || tables > 1024) return {};
  const uint16_t searchRange = static_cast<uint16_t>(std::bit_floor(tables) * 16);
  if (be16(h + 6) != searchRange || be16(h + 8) != std::countr_zero(std::bit_floor(tables)) ||
      be16(h + 10) != tables * 16 - searchRange)
    return {};
  uint64_t end = 12 + 16ull * tables;
  std::vector<uint8_t> directory(end - 12);
  if (!c.skip(12) || !c.read(directory.data(), directory.size())) return {};
  bool summed = true;
  for (uint16_t i = 0; i < tables; ++i) {
    const uint8_t* record = &directory[16 * i];
    for (int k = 0; k < 4; ++k)
      if (record[k] < 0x20 || record[k] > 0x7E)
        return {};  // a table's tag is four printable letters
    const uint64_t offset = be32(record + 8), length = be32(record + 12);
    if (offset < 12 + 16ull * tables || !c.holds(offset, length)) return {};
    end = std::max(end, offset + length);
    summed = summed &&
             sfnt::tableSum(c, offset, length, be32(record) == sfnt::kHead) == be32(record + 4);
  }
  end = (end + 3) / 4 * 4;
  if (!c.holds(end)) return {};
  return {end, version == 0x4F54544F ? "OTF" : "TTF", summed};
}

}  // namespace mennick
