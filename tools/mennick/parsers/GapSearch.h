// The search for a file split in two around other data, shared by the
// formats that have a check to tell right bytes from wrong ones. Pieces
// begin and end on sector boundaries. The ends the first piece may have
// where the source's ranges were put together come first (a file that ran
// off one free range most likely ends its first piece there), with each gap
// length from the shortest up; then the other ends: for each gap length,
// from the shortest up, each end from the last one down. The format's check
// decides each try on the two pieces joined.
#pragma once

#include "Parser.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace mennick {

constexpr uint64_t kPieceStep = 512;  // pieces begin and end on sector boundaries

struct GapSearch {
  uint64_t start = 0;     // the file's, on the source
  uint64_t lowest = 0;    // the first piece ends past this,
  uint64_t highest = 0;   // and at most here (on the source)
  uint64_t maxGap = 0;    // the most bytes between the pieces
  uint64_t maxTries = 0;  // joins tried, at the most
};

// lengthFits(cached, length): whether a gap of `length` may be right, from
// the bytes past it alone (a signature the format needs there), read from
// `cached`: the source through the search's cache, as every gap length is
// asked about, each once. tryJoin(joined, at,
// length): the file as found on the pieces joined (`joined` reads them from
// the file's start on; its length 0 when the check failed), or nothing to
// give the search up. Returns the file found, with `gap` set.
using GapLengthFits = std::function<bool(Source& cached, uint64_t length)>;
using GapJoinTry =
    std::function<std::optional<Found>(Source& joined, uint64_t at, uint64_t length)>;
Found SearchGap(Source& source, const GapSearch& search, const GapLengthFits& lengthFits,
                const GapJoinTry& tryJoin, Gap& gap);

// The ends the first piece may have: the sector boundaries past `lowest`
// (and past the file's start) up to `highest`, the last one first.
std::vector<uint64_t> FirstPieceEnds(const GapSearch& search);

// For a file in three pieces whose second gap was found on its first two
// pieces joined (`later`, offsets from the file's start at `start`): that
// gap set on the source, where it lies past the first gap.
void SetLaterGap(uint64_t start, const Gap& later, Gap& gap);

}  // namespace mennick
