// Binary property lists: the "bplist00" header, the objects one after
// another, the table of the objects' offsets and a 32-byte trailer that
// names the table's place, its entries' size, the size of the references
// between objects, the number of objects and the top one. Nothing gives the
// length up front, so the objects are walked by their markers (for each size
// a reference may have); where the bytes after the objects walked so far
// could open the offset table (its first entry names the first object, at 8),
// the trailer must lie right after a table of one entry per object and name
// exactly that table, those objects and the sizes. The file ends right after
// that trailer. Checked: every object by its marker and size, and the table
// and trailer that name them.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace bplist {
namespace {

constexpr char kMagic[] = "bplist00";
constexpr uint64_t kFirstObject = 8;
constexpr unsigned kSizes[] = {1, 2, 4, 8};
constexpr size_t kTrailer = 32;
// Places where a table might open whose trailer does not fit, looked at
// before the walk gives up: real lists have one or two (a null or a false
// object whose marker reads like a first entry).
constexpr int kMostTableLooks = 64;

// Reads the count that follows a marker of 15: an integer object of 1 to 8 bytes.
bool readCount(Cursor& c, uint64_t& count) {
  uint8_t marker = 0;
  if (!c.u8(marker) || marker >> 4 != 1 || (marker & 15) > 3) return false;
  const unsigned size = 1u << (marker & 15);
  const uint8_t* p = c.peek(size);
  if (!p) return false;
  count = beN(p, size);
  return c.skip(size);
}

// Moves past the object at the cursor; false where no object starts there.
bool skipObject(Cursor& c, unsigned refSize) {
  uint8_t marker = 0;
  if (!c.u8(marker)) return false;
  const unsigned kind = marker >> 4, low = marker & 15;
  switch (kind) {
    case 0x0:  // null, false, true, fill
      return marker == 0x00 || marker == 0x08 || marker == 0x09 || marker == 0x0F;
    case 0x1:  // integer
      return low <= 4 && c.skip(1u << low);
    case 0x2:  // real
      return (low == 2 || low == 3) && c.skip(1u << low);
    case 0x3:  // date
      return marker == 0x33 && c.skip(8);
    case 0x8:  // UID
      return c.skip(low + 1u);
    case 0x4:    // data
    case 0x5:    // ASCII string
    case 0x6:    // UTF-16 string
    case 0xA:    // array
    case 0xB:    // ordered set
    case 0xC:    // set
    case 0xD: {  // dictionary: keys, then values
      uint64_t count = low;
      if (low == 15 && !readCount(c, count)) return false;
      const uint64_t unit = kind <= 0x5 ? 1 : kind == 0x6 ? 2 : kind == 0xD ? 2 * refSize : refSize;
      return count <= (c.limit() - c.pos()) / unit && c.skip(count * unit);
    }
    default:
      return false;
  }
}

// Whether the offset table of `objects` entries of `size` bytes opens at
// `table`, followed by the trailer that names it; leaves the cursor anywhere.
bool tableAndTrailerAt(Cursor& c, uint64_t table, uint64_t objects, unsigned size,
                       unsigned refSize) {
  const uint64_t trailerAt = table + objects * size;
  const uint8_t* t = c.seek(trailerAt) ? c.peek(kTrailer) : nullptr;
  static constexpr uint8_t kUnused[6] = {};
  if (!t || std::memcmp(t, kUnused, sizeof kUnused) != 0 || t[6] != size || t[7] != refSize ||
      be64(t + 8) != objects || be64(t + 16) >= objects || be64(t + 24) != table)
    return false;
  c.seek(table);
  for (uint64_t i = 0; i < objects; ++i) {
    const uint8_t* entry = c.peek(size);
    const uint64_t offset = entry ? beN(entry, size) : 0;
    if (offset < kFirstObject || offset >= table || !c.skip(size)) return false;
  }
  return true;
}

// The walk for references of `refSize` bytes: the file's length, 0 where
// the walk finds no trailer that fits.
uint64_t walk(Cursor& c, unsigned refSize) {
  c.seek(kFirstObject);
  int looks = 0;
  for (uint64_t objects = 0;; ++objects) {
    const uint64_t at = c.pos();
    for (unsigned size : kSizes) {
      size_t available = 0;
      const uint8_t* next = objects ? c.span(size, available) : nullptr;
      if (!next || beN(next, size) != kFirstObject) continue;
      if (++looks > kMostTableLooks) return 0;
      if (tableAndTrailerAt(c, at, objects, size, refSize)) return at + objects * size + kTrailer;
      c.seek(at);
    }
    if (!skipObject(c, refSize)) return 0;
  }
}

}  // namespace
}  // namespace bplist

Found ParseBplist(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* magic = c.peek(bplist::kFirstObject);
  if (!magic || std::memcmp(magic, bplist::kMagic, bplist::kFirstObject) != 0) return {};
  for (unsigned refSize : bplist::kSizes)
    if (const uint64_t length = bplist::walk(c, refSize)) return {length, "BPLIST", true};
  return {};
}

}  // namespace mennick
