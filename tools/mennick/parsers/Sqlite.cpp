// SQLite databases: the page size times the page count of the header, taken
// only when the header says the count is current (its "valid for" number
// equals the change counter).
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {

Found ParseSqlite(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(100);
  if (!h || std::memcmp(h, "SQLite format 3", 16) != 0) return {};
  uint32_t pageSize = be16(h + 16) == 1 ? 65536 : be16(h + 16);
  if (pageSize < 512 || (pageSize & (pageSize - 1)) || h[21] != 64 || h[22] != 32 || h[23] != 32)
    return {};
  uint32_t changes = be32(h + 24), pages = be32(h + 28), validFor = be32(h + 92);
  if (pages == 0 || changes != validFor) return {};
  uint64_t length = uint64_t(pages) * pageSize;
  if (!c.holds(length)) return {};
  Found found{length, "SQLite"};
  found.lengthInHeader = true;
  return found;
}

}  // namespace mennick
