// XZ: the compressed stream has no length of its own, so each stream is
// decoded (into nothing) to its end, where liblzma checks the blocks'
// checks, the index and the footer that repeats the index's size. Streams
// that follow one another directly make one file.
#include "ParserList.h"
#include "StreamFeed.h"

#include <cstring>
#include <lzma.h>
#include <vector>

namespace mennick {
namespace {

constexpr size_t kOutputPiece = 256 * 1024;
constexpr uint64_t kMemoryLimit = 128ull << 20;  // xz -9 needs 65 MiB to decode
constexpr uint8_t kMagic[6] = {0xFD, '7', 'z', 'X', 'Z', 0};

bool isStreamStart(Cursor& c) {
  const uint8_t* p = c.peek(12);
  return p && std::memcmp(p, kMagic, sizeof kMagic) == 0;
}

bool decodeStream(Cursor& c, std::vector<uint8_t>& output) {
  lzma_stream z = LZMA_STREAM_INIT;
  if (lzma_stream_decoder(&z, kMemoryLimit, 0) != LZMA_OK) return false;
  bool ended = FeedStream(c, [&](const uint8_t* in, size_t n, size_t& used) {
    z.next_in = in;
    z.avail_in = n;
    lzma_ret status = LZMA_OK;
    do {
      z.next_out = output.data();
      z.avail_out = output.size();
      status = lzma_code(&z, LZMA_RUN);
    } while (status == LZMA_OK && (z.avail_in > 0 || z.avail_out == 0));
    used = n - z.avail_in;
    if (status == LZMA_STREAM_END) return Decoded::kEnded;
    return status == LZMA_OK || status == LZMA_BUF_ERROR ? Decoded::kMore : Decoded::kFailed;
  });
  lzma_end(&z);
  return ended;
}

}  // namespace

Found ParseXz(Source& source, uint64_t start, uint64_t maxLength) {
  std::vector<uint8_t> output(kOutputPiece);
  return WalkStreams(source, start, maxLength, "XZ",
                     [&](Cursor& c, bool) { return isStreamStart(c) && decodeStream(c, output); });
}

}  // namespace mennick
