// TrueType and OpenType fonts: the table directory, whose search fields must
// agree with its count, names every table by offset and length; the font
// ends where its last table ends, padded to four bytes as the format lays
// every table out. Checked where every table's sum of 32-bit words (the
// head table's with its checksum adjustment left out) is the one the
// directory gives: then the directory and its tables account for the file.
#include "ParserList.h"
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

// The sum of the table's 32-bit words, its last one padded with zeros;
// the head table's without its checksum adjustment. 0 where it cannot be read.
uint32_t tableSum(Cursor& c, uint64_t offset, uint64_t length, bool head) {
  if (length > kMostSummed || !c.seek(offset)) return 0;
  uint32_t sum = 0;
  for (uint64_t at = 0; at < length;) {
    size_t available = 0;
    const uint8_t* p = c.span(static_cast<size_t>(std::min<uint64_t>(4, length - at)), available);
    if (!p) return 0;
    const uint64_t n = std::min<uint64_t>({available, length - at, 64 * 1024}) / 4 * 4;
    if (n == 0) {  // the last word, short
      uint8_t word[4] = {};
      for (uint64_t i = 0; i < length - at && i < available; ++i) word[i] = p[i];
      return sum + be32(word);
    }
    for (uint64_t i = 0; i < n; i += 4)
      if (!head || at + i != kHeadAdjustment) sum += be32(p + i);
    at += n;
    c.skip(n);
  }
  return sum;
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
