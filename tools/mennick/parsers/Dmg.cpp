// Apple disk images (UDIF): every one ends with a 512-byte "koly" trailer
// that gives the places of its parts from the image's start: the data fork,
// the resource fork and the XML property list. Two candidates lead to it:
// - the image's start, where its data fork opens with a zlib-compressed
//   chunk (the common compressed images): the chunks are inflated one after
//   the other, each checked by its own checksum, up to the property list;
//   after its closing "</plist>" the trailer must follow and name exactly
//   these places. The image ends after the trailer. Checked: the chunks,
//   inflated, and the trailer that names them.
// - the trailer itself (any image, found where it lies on the scan's grid,
//   and by the byte-by-byte scan wherever it lies): the image starts as far
//   before it as its farthest part ends (the trailer follows the last part
//   directly), and it ends after the trailer. The property list, where
//   there is one, must lie where the trailer says, from "<?xml" to its
//   closing "</plist>".
#include "Inflate.h"
#include "ParserList.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace mennick {
namespace dmg {
namespace {

constexpr uint64_t kKolyBytes = 512;
constexpr std::string_view kPlistEnd = "</plist>";
constexpr size_t kMostBlanksAfterPlist = 16;
constexpr size_t kDmgOutputPiece = 64 * 1024;

// Where a part of `length` bytes at `offset` ends; false when it overflows.
bool partEnd(uint64_t offset, uint64_t length, uint64_t& end) {
  if (length == 0) return true;
  if (offset > UINT64_MAX - length) return false;
  end = std::max(end, offset + length);
  return true;
}

bool isBlank(uint8_t b) { return b == '\n' || b == '\r' || b == ' ' || b == '\t' || b == 0; }

// The property list of `length` bytes at the cursor.
bool isPropertyList(Cursor& c, uint64_t length) {
  const uint64_t from = c.pos();
  const uint8_t* head = c.peek(5);
  if (!head || std::memcmp(head, "<?xml", 5) != 0) return false;
  const size_t tailLength =
      static_cast<size_t>(std::min<uint64_t>(length, kPlistEnd.size() + kMostBlanksAfterPlist));
  const uint8_t* tail = c.seek(from + length - tailLength) ? c.peek(tailLength) : nullptr;
  if (!tail) return false;
  size_t end = tailLength;
  while (end > 0 && isBlank(tail[end - 1])) --end;
  return end >= kPlistEnd.size() &&
         std::memcmp(tail + end - kPlistEnd.size(), kPlistEnd.data(), kPlistEnd.size()) == 0;
}

bool isTrailer(const uint8_t* t) {
  return std::memcmp(t, "koly", 4) == 0 && be32(t + 4) == 4 && be32(t + 8) == kKolyBytes;
}

bool isZlibHeader(const uint8_t* p) { return p[0] == 0x78 && (p[0] << 8 | p[1]) % 31 == 0; }

// From the image's start: its zlib chunks, the property list, the trailer.
Found fromStart(Cursor& c) {
  // kept from one candidate to the next: the byte-by-byte scan meets a zlib
  // header at about every 16,000th byte of random data, and zeroing a fresh
  // piece for each cost more than inflating its first bytes
  thread_local std::vector<uint8_t> output(kDmgOutputPiece);
  for (const uint8_t* p = c.peek(2); p && isZlibHeader(p); p = c.peek(2))
    if (!InflateStream(c, 15, output)) return {};
  const uint64_t plistAt = c.pos();
  const uint8_t* head = c.peek(5);
  if (plistAt == 0 || !head || std::memcmp(head, "<?xml", 5) != 0 || !c.find(kPlistEnd)) return {};
  c.skip(kPlistEnd.size());
  for (size_t blanks = 0; blanks < kMostBlanksAfterPlist; ++blanks) {
    const uint8_t* b = c.peek(1);
    if (!b || !isBlank(*b)) break;
    c.skip(1);
  }
  const uint64_t trailerAt = c.pos();
  const uint8_t* t = c.peek(kKolyBytes);
  if (!t || !isTrailer(t) || be64(t + 24) != 0 || be64(t + 32) != plistAt ||
      be64(t + 216) != plistAt || be64(t + 224) != trailerAt - plistAt)
    return {};
  return {trailerAt + kKolyBytes, "DMG", true};
}

}  // namespace
}  // namespace dmg

Found ParseDmg(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor trailer(source, start, maxLength);
  const uint8_t* t = trailer.peek(dmg::kKolyBytes);
  if (!t) return {};
  if (!dmg::isTrailer(t)) return dmg::fromStart(trailer);
  const uint64_t dataOffset = be64(t + 24), dataLength = be64(t + 32);
  const uint64_t resourceOffset = be64(t + 40), resourceLength = be64(t + 48);
  const uint64_t plistOffset = be64(t + 216), plistLength = be64(t + 224);
  uint64_t body = 0;
  if (!dmg::partEnd(dataOffset, dataLength, body) ||
      !dmg::partEnd(resourceOffset, resourceLength, body) ||
      !dmg::partEnd(plistOffset, plistLength, body) || body == 0 || body > start)
    return {};
  Cursor image(source, start - body, body + dmg::kKolyBytes);
  if (plistLength && !(image.seek(plistOffset) && dmg::isPropertyList(image, plistLength)))
    return {};
  return {body + dmg::kKolyBytes, "DMG", false, body};
}

}  // namespace mennick
