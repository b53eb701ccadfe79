// Flash movies. An uncompressed one ("FWS") gives its length in the header,
// taken when its tags (each a code and a length) walk to it and end with the
// End tag. A zlib-compressed one ("CWS") gives the length it inflates to: the
// file ends where its zlib stream ends, taken when the stream inflates to
// exactly that length. Checked: the tags, or the inflated stream.
#include "ParserList.h"
#include "Inflate.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <cstring>
#include <vector>

namespace mennick {
namespace {

constexpr size_t kHeader = 8;
constexpr size_t kOutputPiece = 64 * 1024;
constexpr uint8_t kLatestVersion = 60;

// The tags after the header of an uncompressed movie of `length` bytes.
bool walkTags(Cursor& c, uint64_t length) {
  const uint8_t* frame = c.peek(1);
  if (!frame) return false;
  const unsigned bits = frame[0] >> 3;
  c.skip((5 + 4 * bits + 7) / 8 + 4);  // the frame's rectangle, the rate and the frame count
  while (c.pos() < length) {
    uint16_t codeAndLength = 0;
    if (!c.le16(codeAndLength)) return false;
    uint64_t tagLength = codeAndLength & 0x3F;
    if (tagLength == 0x3F) {
      uint32_t longLength = 0;
      if (!c.le32(longLength)) return false;
      tagLength = longLength;
    }
    if (!c.skip(tagLength)) return false;
    if ((codeAndLength >> 6) == 0) return c.pos() == length;
  }
  return false;
}

}  // namespace

Found ParseSwf(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(kHeader);
  if (!h || std::memcmp(h + 1, "WS", 2) != 0 || h[3] == 0 || h[3] > kLatestVersion) return {};
  const uint64_t length = le32(h + 4);
  if (length <= kHeader + 4) return {};
  c.skip(kHeader);
  if (h[0] == 'F') {
    if (!c.holds(length) || !walkTags(c, length)) return {};
    return {length, "SWF", true};
  }
  if (h[0] != 'C') return {};
  std::vector<uint8_t> output(kOutputPiece);
  uint64_t inflated = 0;
  if (!InflateStream(c, 15, output, [&](const uint8_t*, size_t n) { inflated += n; }) ||
      inflated != length - kHeader)
    return {};
  return {c.pos(), "SWF", true};
}

}  // namespace mennick
