// Ogg (Vorbis, Opus, FLAC and Theora in Ogg): a walk over the pages, each
// checked by its CRC, from the page that begins the first logical stream
// until every stream that began has ended; a stream cut short ends with its
// last whole page. A file whose first stream is Opus is named OPUS.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

namespace mennick {
namespace {

constexpr uint8_t kBeginsStream = 2, kEndsStream = 4;
constexpr size_t kMaxOpenStreams = 64;

uint32_t oggCrc(const uint8_t* p, size_t n) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i << 24;
      for (int k = 0; k < 8; ++k) c = c & 0x80000000u ? c << 1 ^ 0x04C11DB7u : c << 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = (i >= 22 && i < 26) ? 0 : p[i];  // the CRC field counts as zeros
    crc = crc << 8 ^ table[(crc >> 24) ^ b];
  }
  return crc;
}

// The length of the page at the cursor, or 0 when none is there.
size_t pageLength(Cursor& c) {
  const uint8_t* h = c.peek(27);
  if (!h || std::memcmp(h, "OggS", 4) != 0 || h[4] != 0) return 0;
  // each peek may move the bytes: read only through the latest one
  const uint8_t* withTable = c.peek(27u + h[26]);
  if (!withTable) return 0;
  const uint8_t segments = withTable[26];
  size_t length = 27u + segments;
  for (int i = 0; i < segments; ++i) length += withTable[27 + i];
  const uint8_t* page = c.peek(length);
  return page && oggCrc(page, length) == le32(page + 22) ? length : 0;
}

}  // namespace

Found ParseOgg(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  std::set<uint32_t> open;
  uint64_t end = 0;
  bool opus = false;
  for (;;) {
    size_t length = pageLength(c);
    if (!length) break;
    const uint8_t* h = c.peek(length);  // the whole page: pageLength has read it
    if (end == 0) opus = length >= 35u + h[26] && std::memcmp(h + 27 + h[26], "OpusHead", 8) == 0;
    const uint8_t flags = h[5];
    const uint32_t serial = le32(h + 14);
    if (end == 0 && !(flags & kBeginsStream)) return {};
    if (flags & kBeginsStream) {
      if (open.size() >= kMaxOpenStreams || !open.insert(serial).second) break;
    } else if (!open.count(serial)) {
      break;  // a page of another file
    }
    if (flags & kEndsStream) open.erase(serial);
    c.skip(length);
    end = c.pos();
    if (open.empty()) break;
  }
  return end ? Found{end, opus ? "OPUS" : "OGG"} : Found{};
}

}  // namespace mennick
