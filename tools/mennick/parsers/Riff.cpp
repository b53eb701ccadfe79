// RIFF (WAV, AVI, WebP): the length in the RIFF header, taken only when the chunks
// inside walk to it exactly. An AVI is walked down through its lists
// (AviChunks.h), and one larger than one RIFF goes on in "AVIX" RIFFs,
// which belong to it; an AVI whose walk breaks inside its movie list is
// cut short where the last chunk that read right ends (the rest may lie
// past other data). A RIFF header begins only a file (an AVI's "AVIX"
// RIFFs are no find of their own): inside the unchecked span of another
// RIFF file, a file found is one of its own.
#include "ParserList.h"
#include "AviChunks.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>
#include <string_view>

namespace mennick {
namespace {

// Walks the chunks of the RIFF at the cursor; returns its end, or 0.
uint64_t walkRiff(Cursor& c, const char* form) {
  uint64_t riffStart = c.pos();
  const uint8_t* h = c.peek(20);
  if (!h || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, form, 4) != 0) return 0;
  uint64_t end = riffStart + 8 + le32(h + 4);
  if (!c.holds(end)) return 0;
  c.skip(12);
  while (c.pos() < end) {
    const uint8_t* chunk = c.peek(8);
    if (!chunk || !IsRiffChunkId(std::string_view(reinterpret_cast<const char*>(chunk), 4)))
      return 0;
    uint64_t size = le32(chunk + 4);
    if (!c.skip(8 + size + (size & 1))) return 0;
  }
  if (c.pos() > end + 1) return 0;  // the last chunk's pad byte may lie outside the count
  return c.pos();
}

Found parseAvi(Cursor& c) {
  const AviWalk walk = WalkAvi(c);
  if (walk.end) return {walk.end, "AVI", false};
  if (!walk.movieBegun) return {};
  Found cut{walk.brokeAt, "AVI", false};
  cut.cutShort = true;
  return cut;
}

Found parseRiffForm(Cursor& c) {
  const uint8_t* h = c.peek(12);
  if (!h) return {};
  if (std::memcmp(h + 8, "WAVE", 4) == 0) {
    Found found{walkRiff(c, "WAVE"), "WAV"};
    found.lengthInHeader = true;
    return found.length ? found : Found{};
  }
  if (std::memcmp(h + 8, "WEBP", 4) == 0) {
    uint64_t end = walkRiff(c, "WEBP");
    return end ? Found{end, "WebP", false} : Found{};
  }
  if (std::memcmp(h + 8, "AVI ", 4) == 0) return parseAvi(c);
  return {};
}

}  // namespace

Found ParseRiff(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  Found found = parseRiffForm(c);
  found.startsItsOwnFile = found.length > 0;
  return found;
}

}  // namespace mennick
