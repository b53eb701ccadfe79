/*
 * Decodes a run of streams that each open with a given magic, using a liblzma whole-stream decoder
 * and throwing the output away. WalkLzmaStreams checks the magic, and decodeStream feeds the
 * cursor's bytes through lzma_code until the stream's end mark. One output buffer serves every
 * stream, so nothing decoded is kept.
 */
#include "LzmaStream.h"
#include "DecodingWork.h"
#include "StreamFeed.h"

#include <cstring>
#include <vector>

namespace mennick {
namespace lzma_streams {
namespace {

constexpr size_t kOutputPiece = 256 * 1024;
constexpr uint64_t kMemoryLimit = 128ull << 20;  // xz -9 needs 65 MiB to decode, lzip -9 33 MiB

bool decodeStream(Cursor& c, LzmaDecoderStart start, std::vector<uint8_t>& output) {
  DecodingWork work(c);
  lzma_stream z = LZMA_STREAM_INIT;
  if (!work.mayBegin() || start(&z, kMemoryLimit, 0) != LZMA_OK) return false;
  bool ended = FeedStream(c, [&](const uint8_t* in, size_t n, size_t& used) {
    z.next_in = in;
    z.avail_in = n;
    lzma_ret status = LZMA_OK;
    // The loop runs again while input is left or the output buffer came back full, since a full
    // buffer may hold back more output.
    do {
      z.next_out = output.data();
      z.avail_out = output.size();
      status = lzma_code(&z, LZMA_RUN);
      // When DecodingWork refuses the totals so far, they count as a data error, so the decoding
      // ends as failed.
      if (!work.went(z.total_in, z.total_out)) status = LZMA_DATA_ERROR;
    } while (status == LZMA_OK && (z.avail_in > 0 || z.avail_out == 0));
    used = n - z.avail_in;
    if (status == LZMA_STREAM_END) return Decoded::kEnded;
    // LZMA_BUF_ERROR only says no progress was possible with this input, so more input is asked
    // for rather than failing.
    return status == LZMA_OK || status == LZMA_BUF_ERROR ? Decoded::kMore : Decoded::kFailed;
  });
  // lzma_end frees the decoder on every path once the start succeeded, whether the stream ended,
  // failed or ran out.
  lzma_end(&z);
  return ended;
}

}  // namespace
}  // namespace lzma_streams

Found WalkLzmaStreams(Source& source, uint64_t start, uint64_t maxLength, std::string_view format,
                      std::string_view magic, size_t smallestStream, LzmaDecoderStart decoder) {
  std::vector<uint8_t> output(lzma_streams::kOutputPiece);
  return WalkStreams(source, start, maxLength, format, [&](Cursor& c, bool) {
    // Peeking smallestStream bytes both compares the magic and refuses a remainder too short to
    // hold a stream.
    const uint8_t* p = c.peek(smallestStream);
    return p && std::memcmp(p, magic.data(), magic.size()) == 0 &&
           lzma_streams::decodeStream(c, decoder, output);
  });
}

}  // namespace mennick
