// AAC in ADTS frames: a walk from frame to frame by each frame's own length
// while the fixed part of the header (version, profile, sampling rate,
// channels) stays the same. A run of too few frames is not taken as a
// file: random data holds stray frame headers. Checked: each frame's length
// by the header that follows it. Past unreadable sectors the walk goes on at
// the next frame of its kind that another follows.
#include "ParserList.h"
#include "PastHoles.h"
#include "../Cursor.h"
#include "../Source.h"

namespace mennick {
namespace adts {
namespace {

constexpr int kMinFrames = 3;
// Past a hole the next frame begins within the longest frame's length.
constexpr uint64_t kMostFrameBytes = 8191;

// The frame length of the header at p, or 0; `key` receives its fixed part.
uint32_t frameLength(const uint8_t* p, uint32_t& key) {
  if (p[0] != 0xFF || (p[1] & 0xF6) != 0xF0 || ((p[2] >> 2) & 15) >= 13) return 0;
  const uint32_t length = (p[3] & 3u) << 11 | p[4] << 3 | p[5] >> 5;
  const uint32_t header = (p[1] & 1) ? 7 : 9;
  key = uint32_t(p[1]) << 16 | uint32_t(p[2] & 0xFD) << 8 | (p[3] & 0xC0);
  return length > header ? length : 0;
}

// The length of the frame of kind `key` at the cursor, or 0.
uint32_t frameOfKind(Cursor& c, uint32_t key) {
  uint32_t its = 0;
  const uint8_t* h = c.peek(7);
  const uint32_t length = h ? frameLength(h, its) : 0;
  return its == key ? length : 0;
}

}  // namespace
}  // namespace adts

Found ParseAdts(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  uint32_t firstKey = 0;
  int frames = 0;
  uint64_t frameAt = 0;
  for (;;) {
    const uint64_t at = c.pos();
    const uint8_t* h = c.peek(7);
    uint32_t key = 0, length = h ? adts::frameLength(h, key) : 0;
    if (!length || (frames && key != firstKey) || !c.peek(length)) {
      // past unreadable sectors: the next frame of its kind that another follows
      const auto framesFollow = [&](uint64_t next) {
        const uint32_t frame = adts::frameOfKind(c, firstKey);
        return frame && c.seek(next + frame) && adts::frameOfKind(c, firstKey);
      };
      if (frames && FindPlace(c, PastHole(c, frameAt, at + 7), adts::kMostFrameBytes, framesFollow))
        continue;
      c.seek(at);
      break;
    }
    firstKey = key;
    frameAt = at;
    c.skip(length);
    ++frames;
  }
  if (frames < adts::kMinFrames) {
    // too few frames to tell a file from a stray header: one whose frame
    // runs past the end of the source is not followed there (nor written cut)
    source.takeRanOut();
    return {};
  }
  return {c.pos(), "AAC", true};
}

}  // namespace mennick
