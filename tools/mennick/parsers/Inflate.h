// Inflating a deflate stream with zlib, from a cursor to the stream's end:
// GZIP members find their end this way, ZIP members their CRC.
#pragma once

#include "../Cursor.h"

#include <functional>
#include <vector>

namespace mennick {

// Inflates from the cursor's position (windowBits as zlib's inflateInit2
// takes them) and moves past the stream; `output` is scratch space, and
// onOutput, when given, gets every piece inflated. True when the stream
// ended as its format says (for GZIP: with its CRC and size checked).
bool InflateStream(Cursor& c, int windowBits, std::vector<uint8_t>& output,
                   const std::function<void(const uint8_t*, size_t)>& onOutput = nullptr);

}  // namespace mennick
