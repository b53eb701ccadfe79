// Files in pieces around files the scan has recovered (write mode). A
// deleted file gets fragmented around the files written while it lay on the
// volume, and those are often deleted and recovered too; with their bytes
// left out, such a file lies whole again.
// - A file whose header gives its length over bytes nothing checks (a
//   bitmap, a database, a sound) is written at once as found, and held
//   until the scan has passed its span. Where its span holds files the scan
//   checked, it then runs on past each of them from the next allocation unit
//   on, where no file of its own begins there, and is written again in those
//   pieces; otherwise it stays as it was written. Where its own walk checks
//   it over the pieces past every file found in its span (a database whose
//   pages read right once a program between them is left out), those are
//   its pieces.
// - A file whose walk broke (a picture in more than two pieces, each gap a
//   whole file; its first piece written cut meanwhile), or of a format whose
//   walk places its parts and stopped short or where other data begins (a
//   library's section table, a stream's next pack past a picture; written
//   as it stands meanwhile), is walked again each time the scan finds a file within what
//   its last walk read, with the files found since its start left out
//   (unchecked ones too: its own check decides), and at the end of each
//   range scanned where its last walk ran to the end of the ranges known
//   (the files of the range found by then): a file found past where a walk
//   broke changes nothing of it, and a file over many ranges is walked
//   about once per range. Those walks count against the split budget.
// - A file that its walk took whole but could not check, of a format whose
//   check tells right pieces from wrong ones (a document whose cross
//   reference lies past a picture), is written at once as found and walked
//   again the same way; where its check holds over pieces without the files
//   found in its span, it is written again in those pieces. So is a file its
//   own search joined around other data where that could not tell where its
//   first piece ends (a movie whose one chunk spans the gap): the scan goes
//   on in the bytes it may end in, and where its walk takes it whole without
//   the files found there, it is written again in those pieces.
// The allocation unit is that of the checked files found (AllocationUnit).
// Where a recovery goes range by range over a volume's free space, what is
// known lasts for all its ranges: a file's pieces go on past the live data
// between ranges, at the next range's start, a file held whose pieces run
// past the ranges known waits for the next one, and a broken file is walked
// again as its later ranges come.
#pragma once

#include "AllocationUnit.h"
#include "Catalog.h"
#include "FoundFile.h"
#include "Source.h"
#include "parsers/GapSearch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mennick {

class AroundRecovered {
 public:
  // The next range of the source scanned (ascending); the bytes between it
  // and the one before are live data.
  void addRange(uint64_t start, uint64_t end);
  // Every file the scan found (its checked ones are recovered files), where
  // it lies on the source; true where it is held: written as found, and
  // written again where it turns out to lie in other pieces.
  bool found(const FoundFile& file);
  // A candidate of `family` at `pos` whose walk found nothing.
  void broke(uint64_t pos, const Format& family);
  bool pending() const { return !held_.empty() || !broken_.empty(); }
  // Where the first file still held or broken begins (none: UINT64_MAX).
  uint64_t pendingFrom() const;
  // The files decided once the scan has reached `pos` (where the run ends,
  // every held one whose pieces lie in the ranges known): the held ones
  // that lie in other pieces than they were written in, in those pieces
  // (`repieced`), and the broken ones joined.
  std::vector<FoundFile> decide(Source& source, const Catalog& catalog, uint64_t pos,
                                bool runEnds, SplitBudget& splits);

 private:
  struct Held {
    FoundFile file;      // its format looked up again when decided:
    std::string format;  // the catalogue it came from may not outlive the run
    uint64_t decideAt;
  };
  struct Broken {
    uint64_t start;
    Format family;   // a copy: the catalogue it came from may not outlive the run
    uint64_t reach;  // on the source
    // where the bytes its last walk read end, on the source (none walked yet:
    // its whole reach)
    uint64_t readTo = UINT64_MAX;
    // the files found in what it read and the ranges known when it was last walked
    size_t foundSeen = 0, rangesSeen = 0;
    int walks = 0;
    bool written = false;  // found whole unchecked and written as found
    // written as its own search joined it around other data, where that
    // could not tell where its first piece ends
    bool joinedUntold = false;
  };
  static bool byStart(const Range& a, const Range& b);
  static void insertByStart(std::vector<Range>& ranges, const Range& range);
  // The held half of `decide` (AroundRecovered.cpp): the held files the scan
  // has passed, in the pieces they turn out to lie in.
  void decideHeld(Source& source, const Catalog& catalog, uint64_t pos, bool runEnds,
                  SplitBudget& splits, std::vector<FoundFile>& decided);
  // The broken-walk half (AroundRecoveredWalks.cpp): the broken files worth
  // walking again, walked, and those that came out joined.
  void decideBroken(Source& source, const Catalog& catalog, uint64_t pos, bool runEnds,
                    SplitBudget& splits, std::vector<FoundFile>& decided);
  // The files found past a broken file's start that begin before what its
  // last walk read ends.
  size_t foundInRead(const Broken& broken) const;
  // Whether a walk of it again may go further than the last one did (at
  // the end of a range: `rangeEnds`).
  bool worthWalking(const Broken& broken, bool rangeEnds) const;
  // A walk of a broken file again, with the found files left out.
  std::optional<FoundFile> walkAgain(Source& source, const Catalog& catalog, Broken& broken,
                                     SplitBudget& splits);
  // Whether a find is written as found and walked again around the files
  // found in its span.
  static bool walkedAgain(const FoundFile& file);
  // The pieces of `need` bytes from `start` on, past the files in `passed`
  // (ascending); empty where one in their way is no whole number of
  // allocation units from `start`, or a file of its own begins where the
  // pieces would go on; fewer bytes where the ranges known end first.
  std::vector<Range> piecesPast(const std::vector<Range>& passed, uint64_t start,
                                uint64_t need) const;
  // A walk of `family` over `pieces` joined (the source it reads knows
  // where they meet), up to `maxLength`, counted against `splits`; where the
  // bytes it read end on the source go to `readTo`.
  static Found walkOver(Source& source, const Format& family, const std::vector<Range>& pieces,
                        uint64_t maxLength, SplitBudget& splits, uint64_t* readTo = nullptr);
  // The pieces of a held file past every file found in its span, where its
  // own walk checks it over them (it is then a checked file); else none.
  std::vector<Range> checkedPiecesPastFound(Source& source, FoundFile& file,
                                            SplitBudget& splits) const;
  // Forgets what no file still pending can need.
  void forget(uint64_t pos);

  std::vector<Range> ranges_;     // scanned, ascending
  std::vector<Range> recovered_;  // ascending: the checked files' pieces
  std::vector<Range> files_;      // ascending: those and the unchecked files' spans
  std::vector<uint64_t> starts_;  // of every file found, ascending
  AllocationUnit allocation_;  // of the checked files
  std::vector<Held> held_;
  std::vector<Broken> broken_;
};

}  // namespace mennick
