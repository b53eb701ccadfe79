// Flash movies. An uncompressed one ("FWS") gives its length in the header,
// taken when its tags (each a known code and a length) walk to it and end
// with the End tag; where the source ends first, the movie is cut after its
// last whole tag, and only a walk of a few tags is a movie at all (random
// bytes after "FWS" may declare gigabytes). A zlib-compressed one ("CWS")
// gives the length it inflates to: the file ends where its zlib stream ends,
// taken when the stream inflates to exactly that length. Checked: the tags,
// or the inflated stream.
#include "ParserList.h"
#include "Inflate.h"
#include "../Bytes.h"
#include "../Cursor.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mennick {
namespace swf {
namespace {

constexpr size_t kSwfHeaderBytes = 8;
constexpr size_t kOutputPiece = 64 * 1024;
constexpr uint8_t kLatestVersion = 60;
constexpr unsigned kLastTagCode = 100;  // the highest tag code the format defines is 94
constexpr int kLeastCutTags = 4;        // a cut movie's tags walked, at the least

// The walk over the tags of an uncompressed movie of `length` bytes.
struct TagWalk {
  bool ended = false;     // the End tag closed the movie at its length
  bool ranOff = false;    // the file's bytes (the source) ended first
  uint64_t wholeEnd = 0;  // the end of the last whole tag
  int tags = 0;
};
TagWalk walkTags(Cursor& c, uint64_t length) {
  TagWalk walk;
  const uint8_t* frame = c.peek(1);
  if (!frame) return walk;
  const unsigned bits = frame[0] >> 3;
  c.skip((5 + 4 * bits + 7) / 8 + 4);  // the frame's rectangle, the rate and the frame count
  // whether `n` bytes more lie within the file's bytes; where not, the walk ran off them
  auto within = [&](uint64_t n) { return !(walk.ranOff = n > c.limit() - c.pos()); };
  while (c.pos() < length) {
    uint16_t codeAndLength = 0;
    if (!within(2) || !c.le16(codeAndLength) || (codeAndLength >> 6) > kLastTagCode) return walk;
    uint64_t tagLength = codeAndLength & 0x3F;
    if (tagLength == 0x3F) {
      uint32_t longLength = 0;
      if (!within(4) || !c.le32(longLength)) return walk;
      tagLength = longLength;
    }
    if (tagLength > length - std::min(length, c.pos()) || !within(tagLength) || !c.skip(tagLength))
      return walk;
    walk.wholeEnd = c.pos();
    ++walk.tags;
    if ((codeAndLength >> 6) == 0) {
      walk.ended = c.pos() == length;
      return walk;
    }
  }
  return walk;
}

}  // namespace
}  // namespace swf

Found ParseSwf(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  const uint8_t* h = c.peek(swf::kSwfHeaderBytes);
  if (!h || std::memcmp(h + 1, "WS", 2) != 0 || h[3] == 0 || h[3] > swf::kLatestVersion) return {};
  const uint64_t length = le32(h + 4);
  const char kind = static_cast<char>(h[0]);
  if (length <= swf::kSwfHeaderBytes + 4) return {};
  c.skip(swf::kSwfHeaderBytes);
  if (kind == 'F') {
    const swf::TagWalk walk = swf::walkTags(c, length);
    if (walk.ended) return {length, "SWF", true};
    // the source ended inside the movie: its whole tags, cut there
    if (walk.ranOff && walk.tags >= swf::kLeastCutTags && !c.holds(length))
      return {walk.wholeEnd, "SWF", false, 0, true};
    return {};
  }
  if (kind != 'C') return {};
  std::vector<uint8_t> output(swf::kOutputPiece);
  uint64_t inflated = 0;
  if (!InflateStream(c, 15, output, [&](const uint8_t*, size_t n) { inflated += n; }) ||
      inflated != length - swf::kSwfHeaderBytes)
    return {};
  return {c.pos(), "SWF", true};
}

}  // namespace mennick
