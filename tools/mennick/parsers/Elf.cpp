// ELF executables and libraries: the file ends with the last of its parts
// that the headers place: the program and section header tables, every
// segment's file bytes and every section that has bytes in the file.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mennick {
namespace {

constexpr uint32_t kNoBits = 8;

struct ElfReader {
  bool wide, little;
  uint64_t u16(const uint8_t* p) const { return little ? le16(p) : be16(p); }
  uint64_t u32(const uint8_t* p) const { return little ? le32(p) : be32(p); }
  uint64_t word(const uint8_t* p) const { return wide ? (little ? le64(p) : be64(p)) : u32(p); }
};

// Reads a header table of `count` entries; false when it lies outside the file.
bool readTable(Cursor& c, uint64_t offset, uint64_t count, uint64_t entrySize,
               std::vector<uint8_t>& out) {
  out.resize(count * entrySize);
  return c.seek(offset) && c.read(out.data(), out.size());
}

}  // namespace

Found ParseElf(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(64);
  if (!h ||
      std::memcmp(h,
                  "\x7F"
                  "ELF",
                  4) != 0 ||
      (h[4] != 1 && h[4] != 2) || (h[5] != 1 && h[5] != 2) || h[6] != 1)
    return {};
  const ElfReader r{h[4] == 2, h[5] == 1};
  const uint64_t phOff = r.word(h + (r.wide ? 32 : 28)), shOff = r.word(h + (r.wide ? 40 : 32));
  const uint8_t* sizes =
      h + (r.wide ? 52 : 40);  // header size, then the table entry sizes and counts
  const uint64_t headerSize = r.u16(sizes), phSize = r.u16(sizes + 2), phCount = r.u16(sizes + 4);
  const uint64_t shSize = r.u16(sizes + 6), shCount = r.u16(sizes + 8);
  if (headerSize != (r.wide ? 64u : 52u) || (phCount && phSize != (r.wide ? 56u : 32u)) ||
      (shCount && shSize != (r.wide ? 64u : 40u)) || (!phCount && !shCount))
    return {};
  uint64_t end = headerSize;
  auto extend = [&](uint64_t offset, uint64_t size) {
    if (!c.holds(offset, size)) return false;
    end = std::max(end, offset + size);
    return true;
  };
  std::vector<uint8_t> table;
  if (phCount) {
    if (!extend(phOff, phCount * phSize) || !readTable(c, phOff, phCount, phSize, table)) return {};
    for (uint64_t i = 0; i < phCount; ++i) {
      const uint8_t* e = &table[i * phSize];
      uint64_t offset = r.wide ? r.word(e + 8) : r.u32(e + 4),
               fileSize = r.wide ? r.word(e + 32) : r.u32(e + 16);
      if (!extend(offset, fileSize)) return {};
    }
  }
  if (shCount) {
    if (!extend(shOff, shCount * shSize) || !readTable(c, shOff, shCount, shSize, table)) return {};
    for (uint64_t i = 0; i < shCount; ++i) {
      const uint8_t* e = &table[i * shSize];
      if (r.u32(e + 4) == kNoBits) continue;
      uint64_t offset = r.word(e + (r.wide ? 24 : 16)), size = r.word(e + (r.wide ? 32 : 20));
      if (!extend(offset, size)) return {};
    }
  }
  return {end, "ELF"};
}

}  // namespace mennick
