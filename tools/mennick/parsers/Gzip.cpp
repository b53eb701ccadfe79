// GZIP: the compressed stream has no length of its own, so each member is
// inflated (into nothing) to its end, where zlib checks the CRC and size of
// the trailer. Members that follow one another directly make one file.
// Checked: every member, inflated, by its CRC-32 and size.
#include "ParserList.h"
#include "Inflate.h"
#include "StreamFeed.h"

#include <vector>

namespace mennick {
namespace gzip {
namespace {

constexpr size_t kOutputPiece = 256 * 1024;
constexpr int kGzipWindow = 15 + 16;  // zlib's gzip mode: header and trailer checked

bool isMemberStart(Cursor& c) {
  const uint8_t* p = c.peek(10);
  return p && p[0] == 0x1F && p[1] == 0x8B && p[2] == 8 && (p[3] & 0xE0) == 0;
}

}  // namespace
}  // namespace gzip

Found ParseGzip(Source& source, uint64_t start, uint64_t maxLength) {
  std::vector<uint8_t> output(gzip::kOutputPiece);
  return WalkStreams(source, start, maxLength, "GZIP", [&](Cursor& c, bool) {
    return gzip::isMemberStart(c) && InflateStream(c, gzip::kGzipWindow, output);
  });
}

}  // namespace mennick
