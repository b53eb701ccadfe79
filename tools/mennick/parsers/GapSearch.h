// The search for a file split in two around other data, shared by the
// formats that have a check to tell right bytes from wrong ones. Pieces
// begin and end on sector boundaries. The ends the first piece may have
// where the source's ranges were put together come first (a file that ran
// off one free range most likely ends its first piece there), and those
// its own data tells (where another file's header follows it), with each gap
// length from the shortest up; then the other ends: for each gap length,
// from the shortest up, each end from the last one down. The format's check
// decides each try on the two pieces joined. Where no second piece follows,
// one may lie before the file (FAT and NTFS put a file's later runs where
// space was freed before its first, anywhere on the volume): the same ends
// are tried with each place before the file's start, the nearest first,
// that the write runs over the source have passed in its free ranges and no
// file found there holds, as far back as they have passed. Where the files
// found there agree on an allocation unit and the file starts on its grid,
// both its pieces keep to that grid: the places tried are the unit's, not
// every sector's, and a search reaches that many times further back.
//
// What a search costs is the bytes its tries and its look past each gap
// read, and those its cache read from the source to serve them (so that
// every format counts alike, and a look at each of thousands of gap
// lengths counts the blocks it reads), and it is
// bounded four ways, so that a run with searches takes at most about
// twice the run without, on a volume of any size:
// - each search stops at its format's own budget and cap on tries (a
//   JPEG's sixteen scans' worth of data, a PNG's bytes summed); a search
//   behind the file goes on with what the search ahead left of its tries
//   and counts as one search with it (a JPEG's has a budget of its own:
//   a search ahead that finds nothing spends all of its);
// - the searches for files that begin in one region of the source (64 MiB)
//   together read at most half as many bytes as the run has read of that
//   region, plus a fixed allowance of 32 MiB (on a disk the scan waits
//   for, a search gets through its bytes at about half the speed of the
//   scan; the allowance reads in well under a second, and lets a small
//   volume, where most deleted pictures lie in pieces, have its joins):
//   each search is given what its region has left (SplitBudget) and ends as
//   one that found nothing when that is spent;
// - a format whose searches found nothing eight times in a row in a region
//   searches no more there: on a volume whose files lie in many pieces (a
//   storm of heads that each lead into one chain), joins that cannot be
//   made stop costing time. Searches that find nothing cost their own
//   region its joins, never another's; and a file whose search was left no
//   budget still comes out, its first piece cut (Gap::firstPiece);
// - bytes are no measure of time where the source reads fast (a cached
//   image: the scan reads gigabytes a second where a picture's data
//   decodes at a tenth of that), so the searches together take at most a
//   fifth of the processor time the rest of the scanner has taken, plus a
//   quarter of a second: searches start only while that holds. A search
//   under way runs on to its own bound, and the scan pays for reading again
//   what the searches moved it from; with a third, those two took a run
//   over a volume of files all in pieces past twice the time without.
//
// A format whose check tells how well a join fits (a JPEG's rows across the
// joint) has each join it finds weighed against the joins that move both
// pieces' ends alike (GapSearch.cpp): the join is kept only where it fits
// clearly best.
#pragma once

#include "../AllocationUnit.h"
#include "Parser.h"

#include <cstdint>
#include <functional>
#include <map>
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
  // Ends the file's own data tells (where other data begins right after
  // it), tried first, as the ends where ranges were put together are; on
  // the grid, and they may lie before `lowest`.
  std::vector<uint64_t> toldEnds = {};
  // Only those ends are tried: a search that looks both ways tries them
  // ahead and behind before the other ends.
  bool toldEndsOnly = false;
};

// lengthFits(cached, length): whether a gap of `length` may be right, from
// the bytes past it alone (a signature the format needs there), read from
// `cached`: the source through the search's cache, as every gap length is
// asked about, each once. tryJoin(joined, at,
// length): the file as found on the pieces joined (`joined` reads them from
// the file's start on; its length 0 when the check failed), or nothing to
// give the search up. A try that reads the source by other ways than
// `joined` adds what that cost to `gap.searched`. Returns the file found,
// with `gap` set.
using GapLengthFits = std::function<bool(Source& cached, uint64_t length)>;
using GapJoinTry =
    std::function<std::optional<Found>(Source& joined, uint64_t at, uint64_t length)>;
Found SearchGap(Source& source, const GapSearch& search, const GapLengthFits& lengthFits,
                const GapJoinTry& tryJoin, Gap& gap);

// The same search for a second piece that lies before the file's start, in
// what the runs have passed (Source::passed) and no file found there holds:
// each place from the nearest to the start back to where the runs began
// (`maxGap` does not bound it; the tries, the budget and places held do),
// up to the start or the bytes of the next file found; tryJoin(joined, at,
// second): `second` is where the second piece begins on the source. The
// file found has `gap` set with `behind`.
using GapBehindTry =
    std::function<std::optional<Found>(Source& joined, uint64_t at, uint64_t second)>;
Found SearchGapBehind(Source& source, const GapSearch& search, const GapBehindTry& tryJoin,
                      Gap& gap);

// The split searches of a run and their budget, as the opening comment says.
class SplitBudget {
 public:
  static constexpr uint64_t kRegionBytes = 64ull << 20;
  static constexpr uint64_t kAllowance = 32ull << 20;  // per region
  static constexpr int kMissesInARow = 8;             // per format and region
  // the searches' processor time: at most the rest's over kTimeShare, and
  // kTimeAllowance seconds
  static constexpr double kTimeShare = 5, kTimeAllowance = 0.25;

  // Counts the processor time of a search, from its making to its end.
  class Timed {
   public:
    explicit Timed(SplitBudget& budget);
    ~Timed();
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

   private:
    SplitBudget& budget_;
    double start_;
  };

  // off: no search at all (for measuring what they cost).
  explicit SplitBudget(bool on = true) : on_(on) {}

  // The run has read [from, to) of its source.
  void addRead(uint64_t from, uint64_t to);
  // The most the next search for a file that begins at `at` may read.
  uint64_t left(uint64_t at) const;
  // Whether the format whose search this is may search for a file that
  // begins at `at`.
  bool allows(GapCarveFn search, uint64_t at) const;
  // Notes what a search for a file that begins at `at` read, and whether it
  // found the file.
  void searched(GapCarveFn search, uint64_t at, const Gap& gap, bool found);
  // Notes what a search, or another reading of a file in pieces, read for
  // the file that begins at `at`.
  void spend(uint64_t at, uint64_t bytes) { regions_[at / kRegionBytes].spent += bytes; }

 private:
  struct Region {
    uint64_t read = 0, spent = 0;
    std::vector<std::pair<GapCarveFn, int>> misses;  // in a row, per format
  };
  bool on_;
  double searchSeconds_ = 0;
  std::map<uint64_t, Region> regions_;  // by number
};

// The ends the first piece may have: the places of `grid` (the source's
// sectors unless the search knows better) past `lowest` (and past the
// file's start) up to `highest`, the last one first.
std::vector<uint64_t> FirstPieceEnds(const GapSearch& search, const Grid& grid = {});

// For a file in three pieces whose second gap was found on its first two
// pieces joined (`later`, offsets from the file's start at `start`): that
// gap set on the source, where it lies past the first gap.
void SetLaterGap(uint64_t start, const Gap& later, Gap& gap);

}  // namespace mennick
