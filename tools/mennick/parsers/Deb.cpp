// DEB (Debian packages): an ar archive whose first member is debian-binary;
// a walk over the members' 60-byte headers, each with its decimal size and
// closing mark, every member padded to an even length, up to the first
// bytes that are not a member header. Checked: each member's header stands
// where the member before it ends.
#include "ParserList.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace deb {
namespace {

constexpr size_t kMemberHeader = 60;
constexpr int kMaxMembers = 1 << 16;

// The size a member header gives, or false when the bytes are none.
bool memberSize(const uint8_t* h, uint64_t& size) {
  if (h[58] != '`' || h[59] != '\n') return false;
  size = 0;
  size_t i = 48;
  for (; i < 58 && h[i] >= '0' && h[i] <= '9'; ++i) size = size * 10 + (h[i] - '0');
  if (i == 48) return false;
  for (; i < 58; ++i)
    if (h[i] != ' ') return false;
  return true;
}

}  // namespace
}  // namespace deb

Found ParseDeb(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* magic = c.peek(8 + deb::kMemberHeader);
  if (!magic || std::memcmp(magic, "!<arch>\ndebian-binary", 21) != 0) return {};
  c.skip(8);
  uint64_t end = 0;
  for (int members = 0; members < deb::kMaxMembers; ++members) {
    const uint8_t* h = c.peek(deb::kMemberHeader);
    uint64_t size = 0;
    if (!h || !deb::memberSize(h, size) || !c.skip(deb::kMemberHeader) || !c.skip(size)) break;
    end = c.pos();
    if (size % 2 == 1) {  // the padding byte, where it is there
      const uint8_t* pad = c.peek(1);
      if (pad && *pad == '\n') end = c.pos() + 1, c.skip(1);
    }
  }
  return end ? Found{end, "DEB", true} : Found{};
}

}  // namespace mennick
