// Finding a walk's place again past unreadable sectors (read as zeros),
// which are holes in a file, not its end (see Cursor::holeIn).
#pragma once

#include "../Cursor.h"
#include "../ForwardSearch.h"
#include "../Source.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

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

// FindPlace for records that begin with `mark`: only where it occurs (the
// source's search for it finds them, each byte read about once).
template <class StartsRecord>
bool FindMarkedPlace(Cursor& c, std::string_view mark, uint64_t from, uint64_t reach,
                     StartsRecord startsRecord) {
  if (from == Cursor::kNoHole) return false;
  ForwardSearch& marks = c.source().search(mark);
  const uint64_t to = c.origin() + std::min(c.limit(), from + std::min(reach, c.limit()));
  for (uint64_t at = c.origin() + from;; ++at) {
    at = marks.next(at, to);
    if (at == ForwardSearch::kNone || !c.seek(at - c.origin())) return false;
    if (startsRecord(at - c.origin())) return c.seek(at - c.origin());
  }
}

// The first place at or past `from` on a grid of records `stride` bytes
// long that begins at `origin` (offsets from the file's start).
inline uint64_t NextOnGrid(uint64_t from, uint64_t origin, uint64_t stride) {
  return from <= origin ? origin : origin + (from - origin + stride - 1) / stride * stride;
}

}  // namespace mennick
