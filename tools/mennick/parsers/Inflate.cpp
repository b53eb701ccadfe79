/*
 * Inflates a deflate stream by feeding zlib pieces of at most 64 KiB from the cursor, writing each
 * round into the caller's scratch buffer and handing it to onOutput. DecodingWork watches the
 * running totals and can stop the work.
 */
#include "Inflate.h"

#include "DecodingWork.h"

#include <algorithm>
#include <zlib.h>

namespace mennick {
namespace inflating {
namespace {
constexpr size_t kInputPiece = 64 * 1024;
}  // namespace
}  // namespace inflating

bool InflateStream(Cursor& c, int windowBits, std::vector<uint8_t>& output,
                   const std::function<void(const uint8_t*, size_t)>& onOutput) {
  DecodingWork work(c);
  z_stream z{};
  if (!work.mayBegin() || inflateInit2(&z, windowBits) != Z_OK) return false;
  int status = Z_OK;
  while (status == Z_OK) {
    size_t n = 0;
    const uint8_t* in = c.input(inflating::kInputPiece, n);
    // With no input left, status stays Z_OK, so the call returns false.
    if (!in) break;
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = output.data();
      z.avail_out = static_cast<uInt>(output.size());
      status = inflate(&z, Z_NO_FLUSH);
      if (onOutput) onOutput(output.data(), output.size() - z.avail_out);
      // A false here becomes a data error, which ends both loops.
      if (!work.went(z.total_in, z.total_out)) status = Z_DATA_ERROR;
    } while (status == Z_OK && z.avail_in > 0);
    if (status == Z_BUF_ERROR && z.avail_in == 0) status = Z_OK;  // wants more input
    // Consuming only what zlib took leaves the cursor right past the stream's end.
    c.consume(n - z.avail_in);
  }
  inflateEnd(&z);
  return status == Z_STREAM_END;
}

}  // namespace mennick
