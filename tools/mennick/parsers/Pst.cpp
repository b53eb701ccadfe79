// Outlook data files (PST, OST): the header, whose checksum covers its
// first 471 bytes after the checksum itself, names the file's size (the
// end of file in its root structure, 32-bit in the old ANSI files and
// 64-bit in the Unicode ones); the file is that long.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace pst {
namespace {

constexpr size_t kPstHeaderBytes = 512, kCheckedFrom = 8, kChecked = 471;
constexpr uint16_t kLastAnsiVersion = 15, kFirstUnicodeVersion = 23;
constexpr uint64_t kAnsiEnd = 0xA8, kUnicodeEnd = 0xB8;

// The checksum the format uses: CRC-32's table, started at 0, not inverted.
uint32_t headerChecksum(const uint8_t* p, size_t n) {
  uint32_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320u : 0);
  }
  return crc;
}

}  // namespace
}  // namespace pst

Found ParsePst(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(pst::kPstHeaderBytes);
  if (!h || std::memcmp(h, "!BDN", 4) != 0 || std::memcmp(h + 8, "SM", 2) != 0 ||
      pst::headerChecksum(h + pst::kCheckedFrom, pst::kChecked) != le32(h + 4))
    return {};
  const uint16_t version = le16(h + 10);
  uint64_t end = 0;
  if (version <= pst::kLastAnsiVersion)
    end = le32(h + pst::kAnsiEnd);
  else if (version >= pst::kFirstUnicodeVersion)
    end = le64(h + pst::kUnicodeEnd);
  if (end < pst::kPstHeaderBytes || !c.holds(end)) return {};
  return {end, "PST", false};
}

}  // namespace mennick
