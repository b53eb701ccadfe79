// Finding a walk's place again past unreadable sectors (read as zeros),
// which are holes in a file, not its end (see Cursor::holeIn).
#pragma once

#include "../Cursor.h"

#include <cstdint>

namespace mennick {

// Where a walk's record at `at` broke and the record before it, from
// `before` on, led there: the end of the unreadable stretch that either
// read (the header up to `headerEnd` with it); kNoHole where they read none.
inline uint64_t PastHole(Cursor& c, uint64_t before, uint64_t headerEnd) {
  const uint64_t hole = c.holeIn(before, headerEnd);
  return hole == Cursor::kNoHole ? Cursor::kNoHole : c.holeEnd(hole);
}

// Moves the cursor to the first offset in [from, from + reach) where
// `startsRecord(at)` says a record of the walk starts (it may move the
// cursor); false where none does.
template <class StartsRecord>
bool FindPlace(Cursor& c, uint64_t from, uint64_t reach, StartsRecord startsRecord) {
  if (from == Cursor::kNoHole) return false;
  for (uint64_t at = from; at - from < reach && c.seek(at); ++at)
    if (startsRecord(at)) return c.seek(at);
  return false;
}

}  // namespace mennick
