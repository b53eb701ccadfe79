// RIFF (WAV, AVI, WebP): the length in the RIFF header, taken only when the chunks
// inside walk to it exactly. An AVI larger than one RIFF goes on in "AVIX"
// continuation lists, which belong to it.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace {

bool isChunkId(const uint8_t* id) {
  for (int i = 0; i < 4; ++i)
    if (id[i] < 0x20 || id[i] > 0x7E) return false;
  return true;
}

// Walks the chunks of the RIFF at the cursor; returns its end, or 0.
uint64_t walkRiff(Cursor& c, const char* form, const char* firstChunk) {
  uint64_t riffStart = c.pos();
  const uint8_t* h = c.peek(20);
  if (!h || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, form, 4) != 0) return 0;
  if (firstChunk && std::memcmp(h + 12, firstChunk, 4) != 0) return 0;
  uint64_t end = riffStart + 8 + le32(h + 4);
  if (!c.holds(end)) return 0;
  c.skip(12);
  while (c.pos() < end) {
    const uint8_t* chunk = c.peek(8);
    if (!chunk || !isChunkId(chunk)) return 0;
    uint64_t size = le32(chunk + 4);
    if (!c.skip(8 + size + (size & 1))) return 0;
  }
  if (c.pos() > end + 1) return 0;  // the last chunk's pad byte may lie outside the count
  return c.pos();
}

}  // namespace

Found ParseRiff(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(12);
  if (!h) return {};
  if (std::memcmp(h + 8, "WAVE", 4) == 0) {
    Found found{walkRiff(c, "WAVE", nullptr), "WAV"};
    found.lengthInHeader = true;
    return found.length ? found : Found{};
  }
  if (std::memcmp(h + 8, "WEBP", 4) == 0) {
    uint64_t end = walkRiff(c, "WEBP", nullptr);
    return end ? Found{end, "WebP", false} : Found{};
  }
  if (std::memcmp(h + 8, "AVI ", 4) == 0) {
    uint64_t end = walkRiff(c, "AVI ", "LIST");
    if (!end) return {};
    while (uint64_t more = walkRiff(c, "AVIX", "LIST")) end = more;
    return {end, "AVI", false};
  }
  return {};
}

}  // namespace mennick
