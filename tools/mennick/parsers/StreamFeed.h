// Compressed streams that have no length of their own: fed from a cursor to
// a decoder, piece by piece, to find where each ends (XZ, BZIP2), and walked
// one after another where several follow directly (GZIP, XZ, BZIP2, ZSTD,
// LZ4).
#pragma once

#include "Parser.h"
#include "../Cursor.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace mennick {

enum class Decoded { kMore, kEnded, kFailed };

// Hands the bytes from the cursor's position to `decode`, which takes some of
// them (telling how many through `used`) and says whether its stream goes
// on; moves the cursor past every byte taken. True when the stream ended.
bool FeedStream(Cursor& c,
                const std::function<Decoded(const uint8_t* in, size_t n, size_t& used)>& decode);

// A file of streams that follow one another directly: `next` moves the
// cursor past the stream at its position, or says that none is there
// (`first`: whether it is the file's first). The file ends after the last
// whole stream; it is none when the first is not whole. Where the walk read
// unreadable sectors past that end (a stream or block after it broke over
// them), the file may go on past them: it is cut short.
Found WalkStreams(Source& source, uint64_t start, uint64_t maxLength, std::string_view format,
                  const std::function<bool(Cursor& c, bool first)>& next);

}  // namespace mennick
