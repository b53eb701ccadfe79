// Packet captures of the "next generation" layout: blocks that each give
// their length at both ends, in sections that each open with a section
// header block stating their byte order. The file ends after the last block
// whose two lengths agree. Checked: every block, by its two lengths.
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

namespace mennick {
namespace pcapng {
namespace {

constexpr uint32_t kSectionHeader = 0x0A0D0D0A;
constexpr uint32_t kByteOrderMagic = 0x1A2B3C4D;
constexpr uint32_t kLargestBlock = 64 * 1024 * 1024;

}  // namespace
}  // namespace pcapng

Found ParsePcapng(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  bool little = true;
  uint64_t end = 0;
  for (;;) {
    const uint8_t* b = c.peek(12);
    if (!b) break;
    if (le32(b) == pcapng::kSectionHeader) {  // the type reads the same in either order
      if (le32(b + 8) == pcapng::kByteOrderMagic)
        little = true;
      else if (be32(b + 8) == pcapng::kByteOrderMagic)
        little = false;
      else
        break;
    } else if (end == 0) {
      return {};
    }
    const uint32_t type = little ? le32(b) : be32(b);
    const uint32_t length = little ? le32(b + 4) : be32(b + 4);
    if (type == 0 || length < 12 || length % 4 != 0 || length > pcapng::kLargestBlock) break;
    const uint64_t at = c.pos();
    const uint8_t* tail = c.seek(at + length - 4) ? c.peek(4) : nullptr;
    if (!tail || (little ? le32(tail) : be32(tail)) != length) break;
    c.skip(4);
    end = c.pos();
  }
  return end ? Found{end, "PCAPNG", true} : Found{};
}

}  // namespace mennick
