// RIFF (WAV, AVI, WebP): the length in the RIFF header, taken only when the chunks
// inside walk to it exactly, each as its form allows. A WAV holds its
// format chunk before its samples, and any chunk besides the samples
// (which nothing checks, so the WAV is no checked file) holds at most
// 4 MiB. A WebP begins with a lossy or lossless bitstream, each with its
// signature, or with the extended header, after which come only the
// chunks that header may be followed by. An AVI is walked down through its lists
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
#include <functional>
#include <string>
#include <string_view>

namespace mennick {
namespace riff {
namespace {

constexpr uint64_t kMostSoundChunkBytes = 4ull << 20;  // besides the samples
constexpr uint64_t kLeastSoundFormatBytes = 16;
constexpr uint64_t kExtendedHeaderBytes = 10;

// Whether the chunk `id` of `size` bytes may stand at the cursor (its
// header there), given the chunks before it.
using ChunkRule = std::function<bool(Cursor& c, std::string_view id, uint64_t size)>;

ChunkRule soundChunks() {
  return [formatSeen = false](Cursor& c, std::string_view id, uint64_t size) mutable {
    if (id == "fmt ") {
      const uint8_t* h = c.peek(8 + kLeastSoundFormatBytes);
      formatSeen = size >= kLeastSoundFormatBytes && h && le16(h + 10) != 0 && le32(h + 12) != 0;
      return formatSeen;
    }
    return id == "data" ? formatSeen : size <= kMostSoundChunkBytes;
  };
}

// The signature at the start of a bitstream chunk's data.
bool bitstreamReads(Cursor& c, std::string_view id) {
  const uint8_t* h = c.peek(8 + 6);
  if (!h) return false;
  if (id == "VP8 ") return h[8 + 3] == 0x9D && h[8 + 4] == 0x01 && h[8 + 5] == 0x2A;
  return h[8] == 0x2F;  // "VP8L"
}

ChunkRule pictureChunks() {
  return [n = 0](Cursor& c, std::string_view id, uint64_t size) mutable {
    if (n++ == 0) {
      if (id == "VP8X") return size == kExtendedHeaderBytes;
      return (id == "VP8 " || id == "VP8L") && bitstreamReads(c, id);
    }
    static constexpr std::string_view kAfterTheHeader[] = {"ICCP", "ANIM", "ANMF", "ALPH",
                                                           "VP8 ", "VP8L", "EXIF", "XMP "};
    for (std::string_view known : kAfterTheHeader)
      if (id == known) return id.starts_with("VP8") ? bitstreamReads(c, id) : true;
    return false;
  };
}

// Walks the chunks of the RIFF at the cursor, each as `fits` allows;
// returns its end, or 0.
uint64_t walkRiff(Cursor& c, const char* form, ChunkRule fits) {
  uint64_t riffStart = c.pos();
  const uint8_t* h = c.peek(20);
  if (!h || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, form, 4) != 0) return 0;
  uint64_t end = riffStart + 8 + le32(h + 4);
  if (!c.holds(end)) return 0;
  c.skip(12);
  while (c.pos() < end) {
    const uint8_t* chunk = c.peek(8);
    if (!chunk) return 0;
    // a copy: the rule's reads may move the bytes
    const std::string id(reinterpret_cast<const char*>(chunk), 4);
    const uint64_t size = le32(chunk + 4);
    if (!IsRiffChunkId(id) || !fits(c, id, size) || !c.skip(8 + size + (size & 1))) return 0;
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
    Found found{walkRiff(c, "WAVE", soundChunks()), "WAV"};
    found.lengthInHeader = true;
    return found.length ? found : Found{};
  }
  if (std::memcmp(h + 8, "WEBP", 4) == 0) {
    uint64_t end = walkRiff(c, "WEBP", pictureChunks());
    return end ? Found{end, "WebP", false} : Found{};
  }
  if (std::memcmp(h + 8, "AVI ", 4) == 0) return parseAvi(c);
  return {};
}

}  // namespace
}  // namespace riff

Found ParseRiff(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  return AsItsOwnFile(riff::parseRiffForm(c));
}

}  // namespace mennick
