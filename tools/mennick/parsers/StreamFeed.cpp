#include "StreamFeed.h"

#include <algorithm>

namespace mennick {
namespace stream_feed {
namespace {
constexpr size_t kInputPiece = 64 * 1024;
}  // namespace
}  // namespace stream_feed

bool FeedStream(Cursor& c,
                const std::function<Decoded(const uint8_t* in, size_t n, size_t& used)>& decode) {
  for (;;) {
    size_t n = 0;
    const uint8_t* in = c.input(stream_feed::kInputPiece, n);
    if (!in) {
      c.holds(c.pos(), 1);  // notes a stream that runs past the source
      return false;
    }
    size_t used = 0;
    const Decoded result = decode(in, n, used);
    c.consume(std::min(used, n));
    if (result != Decoded::kMore) return result == Decoded::kEnded;
    if (used == 0) return false;  // a decoder that takes nothing would never end
  }
}

Found WalkStreams(Source& source, uint64_t start, uint64_t maxLength, std::string_view format,
                  const std::function<bool(Cursor& c, bool first)>& next) {
  Cursor c(source, start, maxLength);
  uint64_t end = 0;
  c.beginReads();
  while (next(c, end == 0)) end = c.pos();
  if (!end) return {};
  Found found{end, format, true};
  // (the walk read past the file's end over unreadable sectors)
  found.cutShort = c.holeIn(end, c.readTo()) != Cursor::kNoHole;
  return found;
}

}  // namespace mennick
