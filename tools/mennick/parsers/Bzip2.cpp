// BZIP2: the compressed stream has no length of its own, so each stream is
// decoded (into nothing) to its end-of-stream mark, where libbz2 checks every
// block's CRC and the stream's combined CRC; the stream ends at the byte that
// holds the mark's last bit. Streams that follow one another directly (as
// parallel compressors write them) make one file. Checked: every stream,
// decoded, by its CRCs.
#include "ParserList.h"
#include "DecodingWork.h"
#include "StreamFeed.h"

#include <bzlib.h>
#include <vector>

namespace mennick {
namespace bzip2 {
namespace {

constexpr size_t kOutputPiece = 256 * 1024;

bool isStreamStart(Cursor& c) {
  const uint8_t* p = c.peek(10);
  return p && p[0] == 'B' && p[1] == 'Z' && p[2] == 'h' && p[3] >= '1' && p[3] <= '9' &&
         ((p[4] == 0x31 && p[5] == 0x41) || (p[4] == 0x17 && p[5] == 0x72));
}

bool decodeStream(Cursor& c, std::vector<uint8_t>& output) {
  DecodingWork work(c);
  bz_stream z{};
  if (!work.mayBegin() || BZ2_bzDecompressInit(&z, 0, 0) != BZ_OK) return false;
  bool ended = FeedStream(c, [&](const uint8_t* in, size_t n, size_t& used) {
    z.next_in = const_cast<char*>(reinterpret_cast<const char*>(in));
    z.avail_in = static_cast<unsigned>(n);
    int status = BZ_OK;
    do {
      z.next_out = reinterpret_cast<char*>(output.data());
      z.avail_out = static_cast<unsigned>(output.size());
      status = BZ2_bzDecompress(&z);
      if (!work.went(uint64_t{z.total_in_hi32} << 32 | z.total_in_lo32,
                     uint64_t{z.total_out_hi32} << 32 | z.total_out_lo32))
        status = BZ_DATA_ERROR;
    } while (status == BZ_OK && (z.avail_in > 0 || z.avail_out == 0));
    used = n - z.avail_in;
    if (status == BZ_STREAM_END) return Decoded::kEnded;
    return status == BZ_OK ? Decoded::kMore : Decoded::kFailed;
  });
  BZ2_bzDecompressEnd(&z);
  return ended;
}

}  // namespace
}  // namespace bzip2

Found ParseBzip2(Source& source, uint64_t start, uint64_t maxLength) {
  std::vector<uint8_t> output(bzip2::kOutputPiece);
  return WalkStreams(source, start, maxLength, "BZIP2", [&](Cursor& c, bool) {
    return bzip2::isStreamStart(c) && bzip2::decodeStream(c, output);
  });
}

}  // namespace mennick
