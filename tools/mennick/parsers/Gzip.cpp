// GZIP: the compressed stream has no length of its own, so each member is
// inflated (into nothing) to its end, where zlib checks the CRC and size of
// the trailer. Members that follow one another directly make one file.
#include "ParserList.h"
#include "../Cursor.h"

#include <algorithm>
#include <vector>
#include <zlib.h>

namespace mennick {
namespace {

constexpr size_t kInputPiece = 64 * 1024;
constexpr size_t kOutputPiece = 256 * 1024;
constexpr int kGzipWindow = 15 + 16;  // zlib's gzip mode: header and trailer checked

bool isMemberStart(Cursor& c) {
    const uint8_t* p = c.peek(10);
    return p && p[0] == 0x1F && p[1] == 0x8B && p[2] == 8 && (p[3] & 0xE0) == 0;
}

// Inflates one member from the cursor's position; moves past it.
bool inflateMember(Cursor& c, std::vector<uint8_t>& output) {
    z_stream z{};
    if (inflateInit2(&z, kGzipWindow) != Z_OK) return false;
    int status = Z_OK;
    while (status == Z_OK) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(kInputPiece, c.limit() - c.pos()));
        const uint8_t* in = n ? c.peek(n) : nullptr;
        if (!in) break;
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = output.data();
            z.avail_out = static_cast<uInt>(output.size());
            status = inflate(&z, Z_NO_FLUSH);
        } while (status == Z_OK && z.avail_in > 0);
        if (status == Z_BUF_ERROR && z.avail_in == 0) status = Z_OK;  // wants more input
        c.skip(n - z.avail_in);
    }
    inflateEnd(&z);
    return status == Z_STREAM_END;
}

}  // namespace

Found ParseGzip(Source& source, uint64_t start, uint64_t maxLength) {
    Cursor c(source, start, maxLength);
    std::vector<uint8_t> output(kOutputPiece);
    uint64_t end = 0;
    while (isMemberStart(c) && inflateMember(c, output)) end = c.pos();
    return end ? Found{end, "GZIP"} : Found{};
}

}  // namespace mennick
