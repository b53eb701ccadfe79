// cpio archives, "newc" (hexadecimal headers, names and data padded to four
// bytes; with or without checksums) and "odc" (octal headers, no padding):
// member after member up to the one named "TRAILER!!!". The archive tools
// write whole 512-byte blocks, so zeros after the trailer up to the next
// multiple of 512 bytes belong to the archive; anything else there does not.
// Checked: each member's header stands where the member before it ends.
#include "ParserList.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace mennick {
namespace cpio {
namespace {

constexpr uint64_t kBlock = 512;
constexpr std::string_view kCpioTrailer = "TRAILER!!!";

// The number written in `digits` characters of base 8 or 16; false on
// anything else.
bool number(const uint8_t* p, int digits, int base, uint64_t& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    int digit = -1;
    if (p[i] >= '0' && p[i] <= '9') digit = p[i] - '0';
    if (base == 16 && p[i] >= 'a' && p[i] <= 'f') digit = p[i] - 'a' + 10;
    if (base == 16 && p[i] >= 'A' && p[i] <= 'F') digit = p[i] - 'A' + 10;
    if (digit < 0 || digit >= base) return false;
    value = value * base + digit;
  }
  return true;
}

struct Layout {
  size_t header;
  int base;
  size_t nameSizeAt, nameSizeDigits, dataSizeAt, dataSizeDigits;
  uint64_t align;
};
constexpr Layout kNewc = {110, 16, 94, 8, 54, 8, 4};
constexpr Layout kOdc = {76, 8, 59, 6, 65, 11, 1};

uint64_t alignUp(uint64_t n, uint64_t to) { return (n + to - 1) / to * to; }

}  // namespace
}  // namespace cpio

Found ParseCpio(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(6);
  if (!h) return {};
  const cpio::Layout& layout = std::memcmp(h, "070707", 6) == 0 ? cpio::kOdc : cpio::kNewc;
  for (;;) {
    h = c.peek(layout.header);
    if (!h ||
        std::memcmp(h, layout.base == 8 ? "070707" : "07070", layout.base == 8 ? 6 : 5) != 0 ||
        (layout.base == 16 && h[5] != '1' && h[5] != '2'))
      return {};
    uint64_t nameSize = 0, dataSize = 0;
    if (!cpio::number(h + layout.nameSizeAt, int(layout.nameSizeDigits), layout.base, nameSize) ||
        !cpio::number(h + layout.dataSizeAt, int(layout.dataSizeDigits), layout.base, dataSize) ||
        nameSize == 0)
      return {};
    const uint64_t memberStart = c.pos();
    c.skip(layout.header);
    const uint8_t* name = nameSize == cpio::kCpioTrailer.size() + 1 ? c.peek(nameSize) : nullptr;
    const bool last =
        name && std::memcmp(name, cpio::kCpioTrailer.data(), cpio::kCpioTrailer.size()) == 0;
    const uint64_t dataAt = cpio::alignUp(memberStart + layout.header + nameSize, layout.align);
    if (!c.seek(dataAt) || !c.skip(dataSize)) return {};
    const uint64_t end = cpio::alignUp(c.pos(), layout.align);
    if (!c.seek(end)) return {};
    if (last) {
      // the zeros that fill the last block
      uint64_t filled = end;
      const uint64_t blockEnd = cpio::alignUp(end, cpio::kBlock);
      const uint8_t* fill = c.peek(blockEnd - end);
      if (fill && std::all_of(fill, fill + (blockEnd - end), [](uint8_t b) { return b == 0; }))
        filled = blockEnd;
      return {filled, "CPIO", true};
    }
  }
}

}  // namespace mennick
