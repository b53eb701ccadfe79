// The scan engine: walks a stretch of the source in large sequential windows,
// tests every candidate position (each multiple of the step from the step's
// origin: the sector boundaries of the source, or every byte in the
// byte-by-byte scan) against the candidate table, and lets the family's
// structure parser decide. A file found is reported; where its structure
// walk has checked the bytes it covers, the walk resumes after it, so
// nothing inside such a file (a thumbnail, an archive's member) is reported
// as a file of its own. Where a length field spans bytes nothing checks
// (pixels, samples, media data), the walk goes on inside the file, and a
// file of another format that starts on a sector boundary there is reported
// as well: a fragmented carve must not hide the files in its span.
#pragma once

#include "AroundRecovered.h"
#include "CandidateTable.h"
#include "Catalog.h"
#include "DeviceViews.h"
#include "FoundFile.h"
#include "PassedStretch.h"
#include "PatternScan.h"
#include "Source.h"
#include "parsers/GapSearch.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace mennick {

// The search window: small enough that the bytes just read are still in the
// processor's cache when every sector of them is looked up.
constexpr size_t kWindowBytes = 1024 * 1024;
// The byte-by-byte scan's window: its search shares each window out among
// threads (PatternScan), and each sharing out costs a wake-up of each thread.
constexpr size_t kByteByByteWindowBytes = 4 * 1024 * 1024;
constexpr size_t kJoinedWindowBytes = 1024 * 1024;  // for files followed across free ranges
constexpr uint32_t kSectorStep = 512;

// The file of `family` at `pos`, by its structure walk, or where that fails
// (with `splits`, in write mode) as pieces around other data, within the
// run's budget of split searches. `ranOut`: the walk
// needed bytes past the end of the source (the file may go on elsewhere);
// the file is then nothing, or a walk cut short: its part so far. Where the
// source ends where its device does, such a file is looked for in pieces
// first (its rest may lie before it), and is no file that ran out once
// joined.
FoundFile FileAt(Source& source, const Catalog& catalog, const Format& family, uint64_t pos,
                 SplitBudget* splits, bool& ranOut);

class Scanner {
 public:
  // Positions are origin + k * step. The origin is 0 for a scan, so that a
  // run that starts at any offset still tests the source's sector
  // boundaries; a one-file extraction steps from the file's own start.
  Scanner(Source& source, const Catalog& catalog, const CandidateTable& table, uint32_t step,
          uint64_t origin = 0)
      : source_(source), catalog_(catalog), table_(table), step_(step), origin_(origin % step) {}

  // Tests only the positions the pattern search names instead of every
  // step (the byte-by-byte scan); nullptr goes back to stepping.
  void usePatterns(const PatternScan* patterns) { patterns_ = patterns; }

  // Files split around other data are looked for (write mode), within the
  // budget of the session's split searches, and around the files the scan
  // recovers (AroundRecovered).
  // A file's second piece may also lie in what the runs over the source
  // have passed (`passed`, which the scan keeps up to date).
  void carveGaps(SplitBudget& splits, AroundRecovered& around, PassedStretch& passed) {
    splits_ = &splits;
    around_ = &around;
    source_.setPassed(&passed);
  }
  // The pieces past the first of a file found already: they are passed over
  // (the data in its gaps is scanned).
  void skipPieces(const std::vector<Range>& pieces) {
    skipped_.insert(skipped_.end(), pieces.begin(), pieces.end());
  }

  // Called with each candidate whose structure held up to the end of the
  // source and needed more: a file that may go on elsewhere.
  void onRunOff(std::function<void(uint64_t pos, const Format& family)> f) {
    onRunOff_ = std::move(f);
  }

  // onFound returns false to end the walk; onProgress gets the position
  // reached. Returns false when the source failed as a whole.
  bool run(uint64_t start, uint64_t end, const std::function<bool(const FoundFile&)>& onFound,
           const std::function<void(uint64_t)>& onProgress);

 private:
  // The file starting at pos, if any family's parser accepts it.
  FoundFile tryPosition(uint64_t pos, const uint8_t* bytes, size_t available);
  // Hands a file to onFound; its pieces past `pos` are passed over.
  // False when onFound ends the walk.
  bool report(const FoundFile& file, uint64_t pos,
              const std::function<bool(const FoundFile&)>& onFound);
  // The window from pos on (see Source::window), and with the pattern
  // search, its candidates in `positions_`: a window that the last search
  // read whole (the walk resumed past a file found in it) is not searched
  // again, so that a disk of small files costs one search of each byte.
  const uint8_t* windowAt(uint64_t pos, size_t need, uint64_t until, size_t& available);
  // The positions of the window from pos on to test, up to `last`: each
  // step's, or those of the pattern search that read the window.
  void positionsToTest(uint64_t pos, uint64_t last);
  // The first position at or after `at` on the step's grid.
  uint64_t onGrid(uint64_t at) const;

  Source& source_;
  const Catalog& catalog_;
  const CandidateTable& table_;
  uint32_t step_;
  uint64_t origin_;  // below step_
  const PatternScan* patterns_ = nullptr;
  std::function<void(uint64_t, const Format&)> onRunOff_;
  SplitBudget* splits_ = nullptr;
  AroundRecovered* around_ = nullptr;
  std::vector<Range> skipped_;
  std::vector<uint64_t> positions_;
  // The pattern search's last window: its candidates, where it ended, and
  // the source's window it searched.
  std::vector<uint64_t> searched_;
  uint64_t searchedTo_ = 0, searchedMoves_ = UINT64_MAX;
};

}  // namespace mennick
