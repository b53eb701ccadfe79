// The skippable frame that ZSTD and LZ4 streams may hold between their
// frames: a magic number of 16 values and the length of what follows.
#pragma once

#include "../Bytes.h"
#include "../Cursor.h"

namespace mennick {

// Moves past a skippable frame at the cursor; false when none is there.
inline bool SkipSkippableFrame(Cursor& c) {
  const uint8_t* h = c.peek(8);
  return h && (le32(h) & 0xFFFFFFF0) == 0x184D2A50 && c.skip(8ull + le32(h + 4));
}

}  // namespace mennick
