// Core Audio files: the "caff" header, then chunks of 64-bit lengths while
// they are of the kinds such a file holds; the description chunk comes first
// and an audio data chunk must be among them. A data chunk whose length is -1
// (a recording never closed) runs to the end of the file, which nothing
// marks: it is taken up to the first sector of zeros (the rest of the file's
// last cluster), without the zero bytes that end the sector before it, in
// whole packets where packets have one size. Audio that ends in silence may
// lose up to a sector of it.
#include "ParserList.h"
#include "WalkedChains.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace mennick {
namespace caf {
namespace {

constexpr uint64_t kCafHeader = 8, kChunkHeader = 12, kSector = 512;
constexpr uint64_t kRunsToTheEnd = UINT64_MAX;

bool isChunkType(std::string_view type) {
  static constexpr std::string_view kTypes[] = {
      "desc", "data", "pakt", "chan", "kuki", "strg", "mark", "regn", "inst", "midi",
      "ovvw", "peak", "edct", "uuid", "info", "umid", "free", "lyrc", "ldsc"};
  return std::ranges::find(kTypes, type) != std::end(kTypes);
}

// The last byte that is not zero in a stretch of sectors, on the source.
struct LastNonZero {
  uint64_t end = 0;
  void add(const LastNonZero& later) { end = std::max(end, later.end); }
};

// The end of audio data that runs from `from` (the cursor) to a sector of
// zeros (or the end of what may be read), in whole packets of
// `packetBytes` (0: any size). The whole sectors past the first are walked
// as a chain: audio that runs on through other heads is read once.
uint64_t dataEndBeforeZeros(Cursor& c, uint64_t from, uint32_t packetBytes) {
  auto sector = [&](LastNonZero& last) {
    const uint64_t pos = c.pos(), sectorEnd = (pos / kSector + 1) * kSector;
    const uint8_t* s = c.peek(static_cast<size_t>(sectorEnd - pos));
    if (!s) return ChainRecord::Broke;
    size_t n = static_cast<size_t>(sectorEnd - pos);
    while (n > 0 && s[n - 1] == 0) --n;
    if (n == 0 && sectorEnd - pos == kSector) return ChainRecord::Broke;
    if (n > 0) last.end = c.origin() + pos + n;
    c.skip(sectorEnd - pos);
    return ChainRecord::Next;
  };
  LastNonZero last;
  if (from % kSector == 0 || sector(last) == ChainRecord::Next)
    last.add(WalkChain<LastNonZero>(c, "caf sectors", UINT64_MAX, sector).tally);
  const uint64_t pos = c.pos();
  const uint64_t lastByte = std::max(from, last.end > c.origin() ? last.end - c.origin() : 0);
  if (packetBytes == 0) return lastByte;
  const uint64_t whole = (lastByte - from + packetBytes - 1) / packetBytes * packetBytes;
  return from + whole <= pos ? from + whole : lastByte;
}

// Whether a stretch of chunks holds audio data.
struct SawData {
  bool saw = false;
  void add(const SawData& later) { saw |= later.saw; }
};

}  // namespace
}  // namespace caf

Found ParseCaf(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(caf::kCafHeader + caf::kChunkHeader + 32);
  if (!h ||
      std::string_view(reinterpret_cast<const char*>(h), 12) !=
          std::string_view("caff\0\1\0\0desc", 12) ||
      be64(h + 12) != 32)
    return {};
  const uint32_t packetBytes = be32(h + caf::kCafHeader + caf::kChunkHeader + 16);
  c.skip(caf::kCafHeader);
  // the file ends after the last chunk that reads right, once audio data came
  const WalkedChain<caf::SawData> chunks =
      WalkChain<caf::SawData>(c, "caf chunks", UINT64_MAX, [&](caf::SawData& data) {
        const uint8_t* chunk = c.peek(caf::kChunkHeader);
        if (!chunk) return ChainRecord::Broke;
        // a copy: the chunk's bytes live only until the cursor's next call
        const std::string type(reinterpret_cast<const char*>(chunk), 4);
        const uint64_t size = be64(chunk + 4), at = c.pos();
        if (!caf::isChunkType(type)) return ChainRecord::Broke;
        data.saw = type == "data";
        if (type == "data" && size == caf::kRunsToTheEnd) {
          constexpr uint64_t kEditCount = 4;  // the packets follow it
          if (!c.skip(caf::kChunkHeader + kEditCount)) return ChainRecord::Broke;
          c.seek(caf::dataEndBeforeZeros(c, at + caf::kChunkHeader + kEditCount, packetBytes));
          return ChainRecord::Last;
        }
        return c.holds(at, caf::kChunkHeader) && c.skip(caf::kChunkHeader) && c.skip(size)
                   ? ChainRecord::Next
                   : ChainRecord::Broke;
      });
  return chunks.tally.saw ? Found{c.pos(), "CAF", false} : Found{};
}

}  // namespace mennick
