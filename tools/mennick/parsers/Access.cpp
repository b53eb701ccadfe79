// Access databases: MDB (Jet) and ACCDB (ACE). The file is whole pages,
// 2048 bytes in the first Jet version and 4096 in the later ones; the
// header page names the engine and its version. The format counts no pages,
// so the file ends before the first page that is none of the database's
// page kinds (data, table definition, index, usage map: a kind byte 1 to 5
// followed by 1), or after the last whole page that can be read.
#include "ParserList.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace access {
namespace {

constexpr size_t kSignature = 20;
constexpr uint8_t kFirstJet = 0;
constexpr uint8_t kLastPageKind = 5;
constexpr uint64_t kMinPages = 2;

}  // namespace
}  // namespace access

Found ParseAccess(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(access::kSignature + 1);
  if (!h || std::memcmp(h, "\x00\x01\x00\x00Standard ", 13) != 0) return {};
  std::string_view format;
  if (std::memcmp(h + 13, "Jet DB", 7) == 0) format = "MDB";
  if (std::memcmp(h + 13, "ACE DB", 7) == 0) format = "ACCDB";
  if (format.empty()) return {};
  const uint64_t page = h[access::kSignature] == access::kFirstJet && format == "MDB" ? 2048 : 4096;
  uint64_t pages = 1;
  for (const uint8_t* p; c.holds(pages * page, page) && c.seek(pages * page) && (p = c.peek(2));
       ++pages)
    if (p[0] == 0 || p[0] > access::kLastPageKind || p[1] != 1) break;
  if (pages < access::kMinPages) return {};
  return {pages * page, format, false};
}

}  // namespace mennick
