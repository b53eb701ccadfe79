#include "Inflate.h"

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
  z_stream z{};
  if (inflateInit2(&z, windowBits) != Z_OK) return false;
  int status = Z_OK;
  while (status == Z_OK) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(inflating::kInputPiece, c.limit() - c.pos()));
    const uint8_t* in = n ? c.peek(n) : nullptr;
    if (!in) break;
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = output.data();
      z.avail_out = static_cast<uInt>(output.size());
      status = inflate(&z, Z_NO_FLUSH);
      if (onOutput) onOutput(output.data(), output.size() - z.avail_out);
    } while (status == Z_OK && z.avail_in > 0);
    if (status == Z_BUF_ERROR && z.avail_in == 0) status = Z_OK;  // wants more input
    c.skip(n - z.avail_in);
  }
  inflateEnd(&z);
  return status == Z_STREAM_END;
}

}  // namespace mennick
