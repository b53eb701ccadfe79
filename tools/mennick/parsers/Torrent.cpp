// Torrent files: one bencoded dictionary (strings as "<length>:<bytes>",
// numbers as "i<digits>e", lists and dictionaries closed by "e"), whose top
// level holds an "info" entry; the file ends with the dictionary's "e".
// Checked: every value of the dictionary, by its form.
#include "ParserList.h"
#include "../Cursor.h"

#include <cstring>

namespace mennick {
namespace torrent {
namespace {

constexpr int kDeepestNesting = 64;
constexpr int kLongestNumber = 20;

// Reads the digits up to `end` at the cursor; false on anything else.
bool readNumber(Cursor& c, char end, uint64_t& value) {
  value = 0;
  for (int digits = 0;; ++digits) {
    uint8_t b = 0;
    if (!c.u8(b)) return false;
    if (b == end) return digits > 0;
    if (b < '0' || b > '9' || digits == kLongestNumber - 1) return false;
    value = value * 10 + (b - '0');
  }
}

}  // namespace
}  // namespace torrent

Found ParseTorrent(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  uint8_t b = 0;
  if (!c.u8(b) || b != 'd') return {};
  int depth = 1;
  bool sawInfo = false;
  // at the top level, whether the next string is a key
  bool topKey = true;
  while (depth > 0) {
    if (!c.u8(b)) return {};
    const int before = depth;
    const bool atTop = before == 1;
    if (b == 'e') {
      --depth;
    } else if (b == 'd' || b == 'l') {
      if (++depth > torrent::kDeepestNesting) return {};
    } else if (b == 'i') {
      const uint8_t* sign = c.peek(1);
      if (sign && *sign == '-') c.skip(1);
      uint64_t ignored = 0;
      if (!torrent::readNumber(c, 'e', ignored)) return {};
    } else if (b >= '0' && b <= '9') {
      c.seek(c.pos() - 1);
      uint64_t length = 0;
      if (!torrent::readNumber(c, ':', length)) return {};
      if (atTop && topKey && length == 4) {
        const uint8_t* key = c.peek(4);
        sawInfo |= key && std::memcmp(key, "info", 4) == 0;
      }
      if (!c.skip(length)) return {};
    } else {
      return {};
    }
    if (depth == 1 && (before == 1 || before == 2)) topKey = !topKey;  // a top-level value ended
  }
  return sawInfo ? Found{c.pos(), "TORRENT", true} : Found{};
}

}  // namespace mennick
