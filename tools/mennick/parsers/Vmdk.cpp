// VMDK sparse extents (VMware disk images in one file): the header, with its
// line-end check bytes, then either the grain directory and its grain
// tables, where the image ends after the last grain, table or metadata
// sector that they name, or, in a stream-optimised image, the chain of
// markers (compressed grains, tables, directory, footer) up to the
// end-of-stream marker. The disk's contents are not checked, so the scan
// goes on inside. A directory, table or marker on unreadable sectors (read
// as zeros, which name no grain or end the stream) places no end.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>

namespace mennick {
namespace vmdk {
namespace {

constexpr uint64_t kVmdkSector = 512;
constexpr uint64_t kDirectoryAtEnd = ~uint64_t{0};
constexpr uint32_t kCompressedGrains = 1u << 16, kMarkers = 1u << 17;
constexpr uint64_t kMaxGrainSectors = 1u << 16, kMaxTableEntries = 1u << 16;
constexpr uint64_t kMaxMarkers = 1ull << 32;
constexpr uint32_t kEndOfStream = 0, kVmdkFooter = 3;

struct Header {
  uint32_t flags = 0, tableEntries = 0;
  uint64_t capacity = 0, grainSectors = 0, directoryAt = 0, overhead = 0;
};

bool readHeader(Cursor& c, Header& h) {
  const uint8_t* p = c.peek(79);
  if (!p || std::memcmp(p, "KDMV", 4) != 0 || le32(p + 4) == 0 || le32(p + 4) > 3 ||
      std::memcmp(p + 73, "\n \r\n", 4) != 0)
    return false;
  h.flags = le32(p + 8);
  h.capacity = le64(p + 12);
  h.grainSectors = le64(p + 20);
  h.tableEntries = le32(p + 44);
  h.directoryAt = le64(p + 56);
  h.overhead = le64(p + 64);
  return h.grainSectors >= 1 && h.grainSectors <= kMaxGrainSectors && h.tableEntries >= 1 &&
         h.tableEntries <= kMaxTableEntries && h.overhead >= 1 && h.overhead < (1ull << 40) &&
         h.capacity < (1ull << 48);
}

// The end of the last grain or grain table the directory names; 0 when a
// table cannot be read.
uint64_t endByDirectory(Cursor& c, const Header& h) {
  const uint64_t tableSpan = h.grainSectors * h.tableEntries;
  const uint64_t tables = (h.capacity + tableSpan - 1) / tableSpan;
  if (h.directoryAt == 0 || h.directoryAt >= (1ull << 40)) return 0;
  uint64_t end = std::max(h.overhead * kVmdkSector, (h.directoryAt * kVmdkSector + 4 * tables));
  uint64_t tablesRead = 0;
  for (uint64_t t = 0; t < tables; ++t) {
    uint32_t table = 0;
    if (!c.seek(h.directoryAt * kVmdkSector + 4 * t) || !c.le32(table)) return 0;
    if (!table) continue;
    // the tables of a sound image are distinct: more than the file holds is a loop
    if ((tablesRead += 4ull * h.tableEntries) > c.limit()) return 0;
    const uint64_t tableAt = table * kVmdkSector;
    end = std::max<uint64_t>(end, tableAt + 4ull * h.tableEntries);
    for (uint32_t g = 0; g < h.tableEntries; ++g) {
      uint32_t grain = 0;
      if (!c.seek(tableAt + 4ull * g) || !c.le32(grain)) return 0;
      if (grain > 1) end = std::max<uint64_t>(end, (grain + h.grainSectors) * kVmdkSector);
    }
    if (c.holeIn(tableAt, tableAt + 4ull * h.tableEntries) != Cursor::kNoHole) return 0;
  }
  const uint64_t directory = h.directoryAt * kVmdkSector;
  return c.holeIn(directory, directory + 4 * tables) == Cursor::kNoHole ? end : 0;
}

// The end of the end-of-stream marker; 0 when the chain breaks first.
uint64_t endByMarkers(Cursor& c, const Header& h) {
  uint64_t at = h.overhead * kVmdkSector;
  for (uint64_t n = 0; n < kMaxMarkers; ++n) {
    const uint8_t* m = c.seek(at) ? c.peek(16) : nullptr;
    if (!m || c.holeIn(at, at + 16) != Cursor::kNoHole) return 0;
    const uint64_t value = le64(m);
    const uint32_t size = le32(m + 8), type = le32(m + 12);
    if (size) {  // a compressed grain: its address on the disk, then its data
      if (value >= h.capacity || size > h.grainSectors * kVmdkSector * 2) return 0;
      at += (12 + uint64_t{size} + kVmdkSector - 1) / kVmdkSector * kVmdkSector;
    } else if (type == kEndOfStream) {
      return value == 0 ? at + kVmdkSector : 0;
    } else if (type <= kVmdkFooter) {  // a table, the directory or the footer: sectors that follow
      if (value > (1ull << 32)) return 0;
      at += kVmdkSector + value * kVmdkSector;
    } else {
      return 0;
    }
  }
  return 0;
}

}  // namespace
}  // namespace vmdk

Found ParseVmdk(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  vmdk::Header h;
  if (!readHeader(c, h)) return {};
  const bool stream = h.directoryAt == vmdk::kDirectoryAtEnd || (h.flags & vmdk::kMarkers);
  if (stream && !(h.flags & vmdk::kCompressedGrains)) return {};
  const uint64_t end = stream ? endByMarkers(c, h) : endByDirectory(c, h);
  return end && c.holds(end) ? Found{end, "VMDK", false} : Found{};
}

}  // namespace mennick
