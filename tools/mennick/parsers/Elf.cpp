// ELF executables and libraries: the file ends with the last of its parts
// that the headers place: the program and section header tables, every
// segment's file bytes and every section that has bytes in the file. The
// section header table usually lies at the file's end, where a file in
// pieces has other data: its entries must agree with each other and with
// the segments (sections that are loaded lie within a loaded segment's file
// bytes, no two sections share bytes, the section-name table holds a
// NUL-ended printable name for each), else the walk ends with the part the
// program headers place and the file counts as cut there. Nothing checks
// the bytes the headers place, so an ELF is never a checked file.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"
#include "../DeviceViews.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mennick {
namespace elf {
namespace {

constexpr uint32_t kNoBits = 8, kNullSection = 0, kLoad = 1;
constexpr uint64_t kAllocated = 2;               // a section flag: loaded with a segment
constexpr uint64_t kMostNameBytes = 1ull << 20;  // of the section-name table read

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

struct Section {
  uint64_t name, type, flags, offset, size;
  bool hasBytes() const { return type != kNoBits && type != kNullSection && size > 0; }
};

// Whether the name at `at` of the section-name table is NUL-ended printable text.
// Whether the name at `at` of the section-name table is one; each byte it
// looks at is the walk's work (sections may all name one long name).
bool isName(Cursor& c, const std::vector<uint8_t>& names, uint64_t at) {
  const uint64_t from = at;
  for (; at < names.size(); ++at) {
    if (names[at] == 0) return c.spend(at - from);
    if (names[at] < 0x20 || names[at] > 0x7E) return false;
  }
  return false;
}

// Whether the section headers agree with each other and with the loaded
// segments (see the opening comment); `namesIndex` is the section-name
// table's entry.
bool sectionsAgree(Cursor& c, std::vector<Section> sections, const std::vector<Range>& loads,
                   uint64_t namesIndex) {
  for (const Section& s : sections)
    if (s.hasBytes() && (s.flags & kAllocated) && !loads.empty() &&
        std::none_of(loads.begin(), loads.end(), [&](const Range& load) {
          return s.offset >= load.start && s.offset - load.start <= load.length &&
                 s.size <= load.length - (s.offset - load.start);
        }))
      return false;
  if (namesIndex >= sections.size() || sections[namesIndex].size > kMostNameBytes) return false;
  std::vector<uint8_t> names(sections[namesIndex].size);
  if (!c.seek(sections[namesIndex].offset) || !c.read(names.data(), names.size()) ||
      names.empty() || names[0] != 0)
    return false;
  for (const Section& s : sections)
    if (s.type != kNullSection && !isName(c, names, s.name)) return false;
  std::erase_if(sections, [](const Section& s) { return !s.hasBytes(); });
  std::sort(sections.begin(), sections.end(),
            [](const Section& a, const Section& b) { return a.offset < b.offset; });
  for (size_t i = 1; i < sections.size(); ++i)
    if (sections[i].offset < sections[i - 1].offset + sections[i - 1].size) return false;
  return true;
}

}  // namespace
}  // namespace elf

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
  const elf::ElfReader r{h[4] == 2, h[5] == 1};
  const uint64_t phOff = r.word(h + (r.wide ? 32 : 28)), shOff = r.word(h + (r.wide ? 40 : 32));
  const uint8_t* sizes =
      h + (r.wide ? 52 : 40);  // header size, then the table entry sizes and counts
  const uint64_t headerSize = r.u16(sizes), phSize = r.u16(sizes + 2), phCount = r.u16(sizes + 4);
  const uint64_t shSize = r.u16(sizes + 6), shCount = r.u16(sizes + 8);
  const uint64_t namesSection = r.u16(sizes + 10);  // (the header's bytes go when the tables are read)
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
  std::vector<Range> loads;
  if (phCount) {
    if (!extend(phOff, phCount * phSize) || !elf::readTable(c, phOff, phCount, phSize, table))
      return {};
    for (uint64_t i = 0; i < phCount; ++i) {
      const uint8_t* e = &table[i * phSize];
      uint64_t offset = r.wide ? r.word(e + 8) : r.u32(e + 4),
               fileSize = r.wide ? r.word(e + 32) : r.u32(e + 16);
      if (!extend(offset, fileSize)) return {};
      if (r.u32(e) == elf::kLoad) loads.push_back({offset, fileSize});
    }
  }
  if (!shCount) return {end, "ELF"};
  // the part the program headers place, where the section headers do not hold
  const Found cut{end, "ELF", false, 0, true};
  std::vector<elf::Section> sections;
  if (!extend(shOff, shCount * shSize) || !elf::readTable(c, shOff, shCount, shSize, table))
    return phCount ? cut : Found{};
  for (uint64_t i = 0; i < shCount; ++i) {
    const uint8_t* e = &table[i * shSize];
    const elf::Section s{r.u32(e), r.u32(e + 4), r.word(e + 8), r.word(e + (r.wide ? 24 : 16)),
                         r.word(e + (r.wide ? 32 : 20))};
    if (s.type != elf::kNoBits && !extend(s.offset, s.size)) return phCount ? cut : Found{};
    sections.push_back(s);
  }
  if (!sectionsAgree(c, std::move(sections), loads, namesSection))
    return phCount ? cut : Found{};
  return {end, "ELF"};
}

}  // namespace mennick
