// Canon CRW (CIFF): after the header comes one heap whose table of records
// stands at its end, with the table's own offset in the heap's last four
// bytes. The end is therefore found from the records: the first place where
// a table of records, each lying inside the heap before the table, is
// followed by its own offset.
//
// That search may run to the end of the source, so a disk of heads whose
// heaps never close would be searched once per head. A table names the one
// heap it can close (its own offset back from where it lies), so the search
// from one head also notes, for the heads it passes, where each one's heap
// closes, or that it closes nowhere before the source's end; a later
// candidate at such a head takes what was noted.
#include "ParserList.h"
#include "BrokenWalks.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace mennick {
namespace crw {
namespace {

constexpr uint32_t kMaxRecords = 1024;
constexpr uint16_t kLocationMask = 0xC000;  // 0: the record's data lies in the heap
constexpr size_t kCrwHeaderBytes = 14;
constexpr size_t kMostOpenHeads = 1u << 20;  // 16 bytes each and the map's own

// The heap's offset that the CRW header at `h` gives; 0 where it is none.
uint64_t heapOf(const uint8_t* h) {
  if (h[0] != 'I' || h[1] != 'I' || std::memcmp(h + 6, "HEAPCCDR", 8) != 0) return 0;
  const uint64_t heap = le32(h + 2);
  return heap >= kCrwHeaderBytes && heap <= 512 ? heap : 0;
}

// A table of records where a count a table may have is followed by its
// offset: the heap it may close begins `offset` bytes before it.
struct RecordTable {
  uint64_t at = 0;  // on the cursor
  uint32_t records = 0;
  uint64_t length = 0;
  uint64_t offset = 0;  // in its last four bytes

  // Whether each record's data lies in the heap before the table (its
  // records are read only for a table that may close a heap).
  bool recordsInTheHeap(Cursor& c) const {
    const uint8_t* bytes = c.seek(this->at) ? c.peek(length) : nullptr;
    if (!bytes) return false;
    for (uint32_t i = 0; i < records; ++i) {
      const uint8_t* r = bytes + 2 + 10 * i;
      if ((le16(r) & kLocationMask) != 0) continue;
      const uint64_t size = le32(r + 2), at = le32(r + 6);
      if (at > offset || size > offset - at) return false;
    }
    return true;
  }
};

std::optional<RecordTable> tableAt(Cursor& c, uint64_t at) {
  const uint8_t* p = c.seek(at) ? c.peek(2) : nullptr;
  if (!p) return std::nullopt;
  RecordTable table;
  table.at = at;
  table.records = le16(p);
  if (table.records == 0 || table.records > kMaxRecords) return std::nullopt;
  table.length = 2 + 10 * table.records + 4;
  const uint8_t* offset = c.seek(at + table.length - 4) ? c.peek(4) : nullptr;
  if (!offset) return std::nullopt;
  table.offset = le32(offset);
  return table;
}

// The search from the head at the cursor's start, whose heap begins at
// `heap`: the file's length, where its heap closes. Where the search could
// read up to the source's end, the heads it passes go into `passed`, each
// with where its heap closes, or (where none closed before the source's
// end) with nothing.
uint64_t closeHeap(Cursor& c, uint64_t heap, std::vector<PassedHead>& passed) {
  const uint64_t start = c.origin();
  const bool servesOthers = start + c.limit() >= c.source().size();
  std::map<uint64_t, uint64_t> open;  // of the heads passed: heap on the source -> head
  uint64_t end = 0;
  for (uint64_t at = heap; at + 6 <= c.limit() && !end; ++at) {
    size_t available = 0;
    const uint8_t* h = servesOthers && c.seek(at) ? c.span(kCrwHeaderBytes, available) : nullptr;
    if (const uint64_t otherHeap = h ? heapOf(h) : 0; otherHeap && open.size() < kMostOpenHeads)
      open.emplace(start + at + otherHeap, start + at);
    const std::optional<RecordTable> table = tableAt(c, at);
    if (!table || table->offset > at) continue;
    if (at - table->offset == heap) {
      if (table->recordsInTheHeap(c)) end = at + table->length;
    } else if (const auto head = open.find(start + at - table->offset);
               head != open.end() && table->recordsInTheHeap(c)) {
      passed.push_back({head->second, start + at + table->length, "CRW", false});
      open.erase(head);
    }
  }
  if (!end)
    for (const auto& [otherHeap, head] : open) passed.push_back({head, 0, {}, false});
  return end;
}

}  // namespace
}  // namespace crw

Found ParseCrw(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(crw::kCrwHeaderBytes);
  const uint64_t heap = h ? crw::heapOf(h) : 0;
  if (!heap) return {};
  BrokenWalks& ends = source.learned<BrokenWalks>("crw");
  if (const std::optional<Found> known = ends.walkFrom(source, start)) return *known;
  std::vector<PassedHead> passed;
  const bool ranOutBefore = source.takeRanOut();
  const uint64_t length = crw::closeHeap(c, heap, passed);
  const bool ranOut = source.takeRanOut();
  if (ranOut || ranOutBefore) source.noteRanOut();
  if (!source.walks().walkBounded()) ends.keep(source, start + c.limit(), passed, ranOut);
  return length ? Found{length, "CRW"} : Found{};
}

}  // namespace mennick
