// The work of decoding a compressed stream, charged to the walk that decodes
// it: up to kFreeExpansion bytes given for each byte taken count as reading
// the stream (real data compresses far less); what a decoder gives beyond
// that (a stream of a few bytes that expands to megabytes, one at every
// sector) is work against its format's share, and where the share is spent
// a decoding does not begin (see WalkAccounts).
#pragma once

#include "../Cursor.h"

#include <cstdint>

namespace mennick {

class DecodingWork {
 public:
  static constexpr uint64_t kFreeExpansion = 256;

  explicit DecodingWork(Cursor& c) : c_(c) {}
  // Whether a decoding may begin.
  bool mayBegin() { return c_.spend(0); }
  // The decoder has taken `taken` bytes and given `given` in all; false
  // where it may not go on.
  bool went(uint64_t taken, uint64_t given) {
    const uint64_t free = taken * kFreeExpansion;
    const uint64_t beyond = given > free ? given - free : 0;
    if (beyond <= charged_) return true;
    const uint64_t more = beyond - charged_;
    charged_ = beyond;
    return c_.spend(more);
  }

 private:
  Cursor& c_;
  uint64_t charged_ = 0;
};

}  // namespace mennick
