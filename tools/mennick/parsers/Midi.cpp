// Standard MIDI files: the MThd chunk, then chunks of four-letter types with
// their lengths, up to the number of tracks the header gives; every track
// chunk must close with the end-of-track event (FF 2F 00), which checks its
// length. Checked: the chain of chunks, each track by its closing event.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>

namespace mennick {
namespace midi {
namespace {

constexpr int kMaxChunks = 1 << 20;

bool isChunkType(const uint8_t* p) {
  return std::all_of(p, p + 4, [](uint8_t b) { return b >= 0x20 && b < 0x7F; });
}

}  // namespace
}  // namespace midi

Found ParseMidi(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(14);
  if (!h || std::memcmp(h, "MThd", 4) != 0 || be32(h + 4) < 6 || be16(h + 8) > 2) return {};
  uint32_t tracks = be16(h + 10);
  if (tracks == 0 || (be16(h + 8) == 0 && tracks != 1) || !c.skip(8ull + be32(h + 4))) return {};
  for (int chunks = 0; tracks > 0 && chunks < midi::kMaxChunks; ++chunks) {
    const uint8_t* chunk = c.peek(8);
    if (!chunk || !midi::isChunkType(chunk)) return {};
    const uint32_t length = be32(chunk + 4);
    const bool track = std::memcmp(chunk, "MTrk", 4) == 0;
    if (!c.skip(8) || (track && length < 3) || !c.skip(length)) return {};
    if (!track) continue;  // a chunk of a type players skip
    const uint64_t end = c.pos();
    const uint8_t* last = c.seek(end - 3) ? c.peek(3) : nullptr;
    if (!last || last[0] != 0xFF || last[1] != 0x2F || last[2] != 0x00 || !c.seek(end)) return {};
    --tracks;
  }
  return tracks == 0 ? Found{c.pos(), "MIDI", true} : Found{};
}

}  // namespace mennick
