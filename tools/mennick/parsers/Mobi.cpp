// Kindle books (MOBI, AZW): a Palm database of type "BOOK" by "MOBI". Its
// header lists every record by offset, in ascending order; the last record
// of a book is the end-of-file record (four bytes E9 8E 0D 0A), so the file
// ends four bytes after the last record begins. A database whose last
// record is anything else has no end the format states, and is not taken.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>
#include <vector>

namespace mennick {
namespace mobi {
namespace {

constexpr size_t kHeader = 78, kRecord = 8, kName = 32;
constexpr uint8_t kEndRecord[4] = {0xE9, 0x8E, 0x0D, 0x0A};

}  // namespace
}  // namespace mobi

Found ParseMobi(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(mobi::kHeader);
  if (!h || std::memcmp(h + 60, "BOOKMOBI", 8) != 0) return {};
  // the name is text closed by a zero within its field
  const void* nameEnd = std::memchr(h, 0, mobi::kName);
  if (!nameEnd || nameEnd == h) return {};
  for (const uint8_t* p = h; p != nameEnd; ++p)
    if (*p < 0x20 || *p == 0x7F) return {};
  const uint16_t records = be16(h + 76);
  if (records == 0 || !c.skip(mobi::kHeader)) return {};
  uint64_t previous = mobi::kHeader + mobi::kRecord * uint64_t(records);
  for (uint16_t i = 0; i < records; ++i) {
    const uint8_t* r = c.peek(mobi::kRecord);
    if (!r) return {};
    const uint64_t offset = be32(r);
    if (offset < previous || (i > 0 && offset == previous)) return {};
    previous = offset;
    c.skip(mobi::kRecord);
  }
  uint8_t last[4];
  if (!c.seek(previous) || !c.read(last, 4) || std::memcmp(last, mobi::kEndRecord, 4) != 0)
    return {};
  return {previous + 4, "MOBI", false};
}

}  // namespace mennick
