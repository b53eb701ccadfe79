// Canon CRW (CIFF): after the header comes one heap whose table of records
// stands at its end, with the table's own offset in the heap's last four
// bytes. The end is therefore found from the records: the first place where
// a table of records, each lying inside the heap before the table, is
// followed by its own offset.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace {

constexpr uint32_t kMaxRecords = 1024;
constexpr uint16_t kLocationMask = 0xC000;  // 0: the record's data lies in the heap

// The length of the table of records at heap offset `table` when it closes
// the heap, else 0.
uint64_t closingTable(Cursor& c, uint64_t heap, uint64_t table) {
  if (!c.seek(heap + table)) return 0;
  const uint8_t* p = c.peek(2);
  if (!p) return 0;
  const uint32_t records = le16(p), length = 2 + 10 * records + 4;
  if (records == 0 || records > kMaxRecords) return 0;
  const uint8_t* t = c.peek(length);
  if (!t || le32(t + length - 4) != table) return 0;
  for (uint32_t i = 0; i < records; ++i) {
    const uint8_t* r = t + 2 + 10 * i;
    if ((le16(r) & kLocationMask) != 0) continue;
    uint64_t size = le32(r + 2), offset = le32(r + 6);
    if (offset > table || size > table - offset) return 0;
  }
  return length;
}

}  // namespace

Found ParseCrw(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(14);
  if (!h || h[0] != 'I' || h[1] != 'I' || std::memcmp(h + 6, "HEAPCCDR", 8) != 0) return {};
  const uint64_t heap = le32(h + 2);
  if (heap < 14 || heap > 512) return {};
  for (uint64_t table = 0; heap + table + 6 <= c.limit(); ++table)
    if (uint64_t length = closingTable(c, heap, table)) return {heap + table + length, "CRW"};
  return {};
}

}  // namespace mennick
