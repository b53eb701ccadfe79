// MPEG transport streams (camera MTS and Blu-ray M2TS files with 192-byte
// packets, broadcast recordings with 188-byte ones). A stream has no length
// of its own: it ends after the last packet whose sync byte is in place,
// whose adaptation field control is valid and whose PID the stream allows:
// the table PIDs below 0x20, the null PID, and the PIDs that its program
// association and program map tables name. A packet of other data after the
// stream fails that test (a random one passes with a chance below 1 in
// 50 000), so the stream comes out exact. Checked: every packet, by that test.
// Past unreadable sectors the walk goes on at the first packet on its grid
// past them that passes the test, and the packet after it too.
#include "ParserList.h"
#include "PastHoles.h"
#include "../Cursor.h"

#include <bitset>

namespace mennick {
namespace mpeg_ts {
namespace {

constexpr uint8_t kSync = 0x47;
constexpr size_t kPacket = 188;
constexpr uint16_t kNullPid = 0x1FFF, kFirstFreePid = 0x20;
constexpr uint8_t kAssociationTable = 0x00, kProgramMapTable = 0x02;

class Stream {
 public:
  Stream() {
    for (uint16_t pid = 0; pid < kFirstFreePid; ++pid) allowed_.set(pid);
    allowed_.set(kNullPid);
  }

  // Takes one packet (188 bytes from its sync byte); false when it is none
  // of this stream's.
  bool take(const uint8_t* p) {
    const uint16_t pid = (p[1] & 0x1F) << 8 | p[2];
    const unsigned adaptation = p[3] >> 4 & 3;
    if (p[0] != kSync || adaptation == 0 || !allowed_.test(pid)) return false;
    const bool unitStart = p[1] & 0x40;
    if (unitStart && adaptation & 1 && (pid == 0 || programMaps_.test(pid))) {
      size_t at = 4;
      if (adaptation & 2) at += 1 + p[4];
      if (at < kPacket) at += 1 + p[at];  // the pointer field
      if (at + 3 <= kPacket) readTable(p + at, kPacket - at);
    }
    return true;
  }

 private:
  // A program association or program map section: allows the PIDs it names.
  void readTable(const uint8_t* s, size_t available) {
    const size_t length = std::min<size_t>(3 + ((s[1] & 0x0F) << 8 | s[2]), available);
    if (length < 12) return;
    const size_t entriesEnd = length - 4;  // the CRC closes the section
    if (s[0] == kAssociationTable) {
      for (size_t at = 8; at + 4 <= entriesEnd; at += 4) allow(s + at + 2, true);
    } else if (s[0] == kProgramMapTable) {
      allow(s + 8, false);  // the PCR PID
      size_t at = 12 + ((s[10] & 0x0F) << 8 | s[11]);
      for (; at + 5 <= entriesEnd; at += 5 + ((s[at + 3] & 0x0F) << 8 | s[at + 4]))
        allow(s + at + 1, false);
    }
  }
  void allow(const uint8_t* field, bool programMap) {
    const uint16_t pid = (field[0] & 0x1F) << 8 | field[1];
    allowed_.set(pid);
    if (programMap) programMaps_.set(pid);
  }

  std::bitset<8192> allowed_, programMaps_;
};

// Past unreadable sectors that broke the walk at the packet at `at` (its
// header among them): moves the cursor to the first packet on the stream's
// grid past them that is the stream's, and that the next packet follows.
bool packetsPast(Cursor& c, const Stream& stream, uint64_t at, size_t packet) {
  const uint64_t past = PastHole(c, at, at + packet - kPacket + 4);
  if (past == Cursor::kNoHole) return false;
  const uint64_t next = NextOnGrid(past, at, packet);
  Stream probe = stream;
  for (uint64_t to = next; to < next + 2 * packet; to += packet) {
    const uint8_t* p = c.seek(to) ? c.peek(packet) : nullptr;
    if (!p || !probe.take(p + packet - kPacket)) return false;
  }
  return c.seek(next);
}

}  // namespace
}  // namespace mpeg_ts

Found ParseMpegTs(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* head = c.peek(2 * 192);
  if (!head) return {};
  // 192-byte packets carry a 4-byte time stamp before the sync byte
  const size_t packet = head[0] == mpeg_ts::kSync && head[mpeg_ts::kPacket] == mpeg_ts::kSync
                            ? mpeg_ts::kPacket
                        : head[4] == mpeg_ts::kSync && head[4 + 192] == mpeg_ts::kSync ? 192
                                                                                       : 0;
  if (!packet) return {};
  mpeg_ts::Stream stream;
  uint64_t packets = 0;
  for (;;) {
    const uint64_t at = c.pos();
    const uint8_t* p = c.peek(packet);
    if (p && stream.take(p + packet - mpeg_ts::kPacket)) {
      ++packets;
      c.skip(packet);
    } else if (!packets || !mpeg_ts::packetsPast(c, stream, at, packet)) {
      c.seek(at);
      break;
    }
  }
  return packets >= 2 ? Found{c.pos(), "MTS", true} : Found{};
}

}  // namespace mennick
