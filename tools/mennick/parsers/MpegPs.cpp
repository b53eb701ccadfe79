// MPEG program streams (MPEG-1 and MPEG-2 .mpg, DVD .vob): a walk over the
// pack headers and the packets that follow them, each by its own length,
// up to the end code (or the last packet when the stream just stops).
// Checked: each pack header and packet stands where the one before ends.
// Past unreadable sectors the walk goes on at the next pack header.
// Where the source was put together from pieces (a file walked again past
// the files the scan recovered), the first pack past a joint finds its
// place again by its clock: it reads no earlier than the last pack before
// the joint, and at most a few seconds later; else the stream ends there.
#include "ParserList.h"
#include "PastHoles.h"
#include "../Bytes.h"
#include "../Cursor.h"
#include "../Source.h"

#include <algorithm>
#include <vector>

namespace mennick {
namespace mpeg_ps {
namespace {

constexpr uint8_t kPack = 0xBA, kEnd = 0xB9, kSystemHeader = 0xBB;
// Past a hole the next pack header lies this near its end.
constexpr uint64_t kPackReach = 64 * 1024;
// The most a pack's clock may read past the last one's across a joint: 5
// seconds of its 90 kHz.
constexpr uint64_t kMostClockStep = 5 * 90000;

// The length of the pack header at p (14 or 12 bytes), or 0.
uint64_t packLength(Cursor& c) {
  const uint8_t* p = c.peek(14);
  if (!p) return 0;
  if ((p[4] & 0xC4) == 0x44) return 14 + (p[13] & 7);  // MPEG-2
  if ((p[4] & 0xF1) == 0x21) return 12;                // MPEG-1
  return 0;
}

// The system clock (its 90 kHz base) a pack header of `length` bytes reads.
uint64_t clockOf(const uint8_t* p, uint64_t length) {
  const uint64_t b4 = p[4], b5 = p[5], b6 = p[6], b7 = p[7], b8 = p[8];
  if (length == 12)  // MPEG-1: 3, 15 and 15 bits between marker bits
    return (b4 >> 1 & 7) << 30 | b5 << 22 | (b6 >> 1) << 15 | b7 << 7 | b8 >> 1;
  return (b4 >> 3 & 7) << 30 | (b4 & 3) << 28 | b5 << 20 | (b6 >> 3) << 15 | (b6 & 3) << 13 |
         b7 << 5 | b8 >> 3;
}

// Whether a joint of the source lies in [from, to).
bool jointIn(const Source& source, uint64_t from, uint64_t to) {
  const std::vector<uint64_t>& joints = source.joints();
  const auto joint = std::lower_bound(joints.begin(), joints.end(), from);
  return joint != joints.end() && *joint < to;
}

// Past unreadable sectors: moves the cursor to the next pack header from
// `from` on, within kPackReach.
bool packPast(Cursor& c, uint64_t from) {
  return FindMarkedPlace(c, std::string_view("\0\0\1\xBA", 4), from, kPackReach,
                         [&](uint64_t) { return packLength(c) != 0; });
}

}  // namespace
}  // namespace mpeg_ps

Found ParseMpegPs(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  uint64_t end = 0, packets = 0, recordAt = 0;
  uint64_t lastPack = 0, lastClock = 0;  // where the last pack header stands, and its clock
  for (const uint8_t* p;;) {
    const uint64_t at = c.pos();
    p = c.peek(6);
    if (!p || p[0] != 0 || p[1] != 0 || p[2] != 1) {
      if (packets && mpeg_ps::packPast(c, PastHole(c, recordAt, at + 14))) continue;
      break;
    }
    if (p[3] == mpeg_ps::kEnd) {
      c.skip(4);
      end = c.pos();
      break;
    }
    const uint8_t code = p[3];
    uint64_t length = 0;
    if (code == mpeg_ps::kPack) {
      length = mpeg_ps::packLength(c);
      if (length) {
        const uint64_t clock = mpeg_ps::clockOf(c.peek(14), length);
        if (end && mpeg_ps::jointIn(source, start + lastPack + 1, start + c.pos() + 1) &&
            (clock < lastClock || clock - lastClock > mpeg_ps::kMostClockStep))
          break;
        lastPack = c.pos();
        lastClock = clock;
      }
    } else if (code >= mpeg_ps::kSystemHeader && end)
      length = 6 + uint64_t(be16(p + 4));
    if (!length || !c.peek(static_cast<size_t>(length)) || !c.skip(length)) {
      if (packets && mpeg_ps::packPast(c, PastHole(c, recordAt, at + 14))) continue;
      break;
    }
    recordAt = at;
    end = c.pos();
    packets += code != mpeg_ps::kPack;
  }
  return packets ? Found{end, "MPG", true} : Found{};
}

}  // namespace mennick
