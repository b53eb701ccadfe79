// Packet captures (classic "pcap"): a 24-byte header, then records of a
// 16-byte header (time, captured length, original length) and the packet.
// Nothing gives the capture's length, so the walk takes records while they
// are plausible: a captured length of 1 to the snapshot length, no more than
// the original length, a sub-second field below one second, and a time no
// earlier than the capture's first record. The file ends after the last
// such record; zeros (a captured length of 0) and random bytes end it, but
// where the record that ended it read over unreadable sectors, the capture
// may go on past them: it is cut short there.
#include "ParserList.h"
#include "WalkedChains.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace mennick {
namespace pcap {
namespace {

constexpr uint32_t kLargestSnapshot = 256 * 1024;  // what capture tools allow

// What a stretch of records holds, against the header and the first record
// of the capture they lie in: the time of its first, their earliest time,
// their largest captured length and sub-second field.
struct Records {
  bool set = false;
  uint32_t firstTime = 0, earliest = UINT32_MAX, mostCaptured = 0, mostFraction = 0;
  void add(const Records& later) {
    if (!set) set = later.set, firstTime = later.firstTime;
    earliest = std::min(earliest, later.earliest);
    mostCaptured = std::max(mostCaptured, later.mostCaptured);
    mostFraction = std::max(mostFraction, later.mostFraction);
  }
};

}  // namespace
}  // namespace pcap

Found ParsePcap(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(24);
  if (!h) return {};
  const uint32_t magic = le32(h);
  bool little = true, nano = false;
  if (magic == 0xA1B2C3D4 || magic == 0xA1B23C4D) {
    nano = magic == 0xA1B23C4D;
  } else if (be32(h) == 0xA1B2C3D4 || be32(h) == 0xA1B23C4D) {
    little = false;
    nano = be32(h) == 0xA1B23C4D;
  } else {
    return {};
  }
  auto u16 = [little](const uint8_t* p) { return little ? le16(p) : be16(p); };
  auto u32 = [little](const uint8_t* p) { return little ? le32(p) : be32(p); };
  uint32_t snapshot = u32(h + 16);
  if (u16(h + 4) != 2 || u16(h + 6) != 4) return {};
  if (snapshot == 0 || snapshot > pcap::kLargestSnapshot) snapshot = pcap::kLargestSnapshot;
  const uint32_t second = nano ? 1000000000 : 1000000;
  c.skip(24);
  bool first = true;
  uint32_t firstTime = 0;
  const WalkedChain<pcap::Records> records = WalkChain<pcap::Records>(
      c, little ? "pcap records, little-endian" : "pcap records, big-endian", UINT64_MAX,
      [&](pcap::Records& record) {
        const uint8_t* r = c.peek(16);
        if (!r) return ChainRecord::Broke;
        const uint32_t time = u32(r), fraction = u32(r + 4), captured = u32(r + 8),
                       original = u32(r + 12);
        if (captured == 0 || captured > snapshot || captured > original || fraction >= second ||
            (!first && time < firstTime) || !c.skip(16 + uint64_t(captured)))
          return ChainRecord::Broke;
        if (std::exchange(first, false)) firstTime = time;
        record = {true, time, time, captured, fraction};
        return ChainRecord::Next;
      },
      [&](const pcap::Records& later) {
        return later.earliest >= (first ? later.firstTime : firstTime) &&
               later.mostCaptured <= snapshot &&
               later.mostFraction < second;
      });
  if (!records.records) return {};
  Found found{c.pos(), "PCAP", false};
  found.cutShort = c.holeIn(c.pos(), c.readTo()) != Cursor::kNoHole;
  return found;
}

}  // namespace mennick
