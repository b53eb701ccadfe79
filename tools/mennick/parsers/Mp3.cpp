// MP3: an optional ID3v2 tag, then a walk from MPEG audio layer III frame to
// frame by each frame's own length while version, layer and sampling rate
// stay the same, then an optional ID3v1 tag. A run of too few frames is not
// taken as a file: random data holds stray frame headers. Each frame's
// length is checked by the header that follows it; the last one's only by
// an ID3v1 tag, so an MP3 without one is scanned inside. Past unreadable
// sectors the walk goes on at the first frame header of its kind within a
// frame's length of their end that the next frame's header follows.
#include "ParserList.h"
#include "PastHoles.h"
#include "WalkedChains.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace mp3 {
namespace {

constexpr int kMinFrames = 6;
// Past a hole the next frame begins within the longest frame's length.
constexpr uint64_t kMostFrameBytes = 1441 + 4;

struct FrameHeader {
  uint32_t key = 0;  // version, layer and sampling rate bits
  uint32_t length = 0;
};

bool readFrameHeader(const uint8_t* p, FrameHeader& out) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
  int version = (p[1] >> 3) & 3;  // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
  int layer = (p[1] >> 1) & 3;    // 1: layer III
  int bitrateIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
  if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
    return false;
  static const int kBitratesV1[] = {0,   32,  40,  48,  56,  64,  80, 96,
                                    112, 128, 160, 192, 224, 256, 320};
  static const int kBitratesV2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static const int kRates[] = {44100, 48000, 32000};
  int rate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  int bitrate = (version == 3 ? kBitratesV1 : kBitratesV2)[bitrateIndex] * 1000;
  int perFrame = version == 3 ? 144 : 72;
  out.length = static_cast<uint32_t>(perFrame * bitrate / rate + padding);
  out.key = (uint32_t(p[1]) & 0x1E) << 8 | (p[2] & 0x0C);
  return out.length >= 24;
}

// Whether the cursor is at a frame header of kind `key`.
bool atFrame(Cursor& c, uint32_t key, FrameHeader& frame) {
  const uint8_t* h = c.peek(4);
  return h && readFrameHeader(h, frame) && frame.key == key;
}

// Whether a frame of kind `key` that the next frame's header (or the ID3v1
// tag) follows starts at `at`.
bool framesFollow(Cursor& c, uint64_t at, uint32_t key) {
  FrameHeader frame, next;
  if (!atFrame(c, key, frame) || !c.seek(at + frame.length)) return false;
  const uint8_t* tag = c.peek(3);
  return atFrame(c, key, next) || (tag && std::memcmp(tag, "TAG", 3) == 0);
}

}  // namespace
}  // namespace mp3

Found ParseMp3(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* p = c.peek(10);
  if (!p) return {};
  if (std::memcmp(p, "ID3", 3) == 0) {
    if (p[3] < 2 || p[3] > 4 || ((p[6] | p[7] | p[8] | p[9]) & 0x80)) return {};
    uint32_t size = uint32_t(p[6]) << 21 | uint32_t(p[7]) << 14 | uint32_t(p[8]) << 7 | p[9];
    if (!c.skip(10ull + size + ((p[5] & 0x10) ? 10 : 0))) return {};
  }
  // frames while version, layer and rate stay those of the first
  uint32_t key = 0;
  bool first = true;
  const WalkedChain<FirstRecord<uint32_t>> walked = WalkChain<FirstRecord<uint32_t>>(
      c, "mp3 frames", UINT64_MAX,
      [&](FirstRecord<uint32_t>& frameKey) {
        const uint8_t* h = c.peek(4);
        mp3::FrameHeader frame;
        if (!h || !mp3::readFrameHeader(h, frame) || (!first && frame.key != key) ||
            !c.holds(c.pos(), frame.length))
          return ChainRecord::Broke;
        key = frame.key;
        first = false;
        frameKey = {frame.key, true};
        c.skip(frame.length);
        return ChainRecord::Next;
      },
      [&](const FirstRecord<uint32_t>& later) { return first || later.record == key; },
      [&](uint64_t, uint64_t hole) {
        return !first && FindPlace(c, c.holeEnd(hole), mp3::kMostFrameBytes,
                                   [&](uint64_t at) { return mp3::framesFollow(c, at, key); });
      });
  const uint64_t frames = walked.records;
  if (frames < mp3::kMinFrames) return {};
  const uint8_t* tag = c.peek(128);
  const bool tagged = tag && std::memcmp(tag, "TAG", 3) == 0;
  if (tagged) c.skip(128);
  // without a tag after it, nothing checks the last frame's length: where
  // the file was cut, that frame may cover the start of another file
  return {c.pos(), "MP3", tagged};
}

}  // namespace mennick
