// Files in pieces around files the scan has recovered (write mode). A
// deleted file gets fragmented around the files written while it lay on the
// volume, and those are often deleted and recovered too; with their bytes
// left out, such a file lies whole again.
// - A file whose header gives its length over bytes nothing checks (a
//   bitmap, a database, a sound) and whose span holds files the scan
//   checked is held until the scan has passed its span. It then runs on
//   past each checked file from the next allocation unit on, where no file
//   of its own begins there; otherwise it stays as it was found.
// - A file whose walk broke (a picture in more than two pieces, each gap a
//   whole file) is walked again each time the scan checks a file within
//   its reach, with the checked files found since its start left out; its
//   own check decides. Those walks count against the split budget.
// The allocation unit is the largest power of two (512 bytes to 64 KiB)
// that divides the distances between the starts of the checked files found.
#pragma once

#include "Catalog.h"
#include "FoundFile.h"
#include "Source.h"
#include "parsers/GapSearch.h"

#include <cstdint>
#include <vector>

namespace mennick {

class AroundRecovered {
 public:
  // Every file the scan found: its checked ones are recovered files.
  void found(const FoundFile& file);
  // Holds an unchecked file in one piece whose length its header gives;
  // false where it is none.
  bool hold(const FoundFile& file);
  // A candidate of `family` at `pos` whose walk found nothing.
  void broke(uint64_t pos, const Format& family);
  bool pending() const { return !held_.empty() || !broken_.empty(); }
  // The files decided once the scan has reached `pos` (every held one at
  // UINT64_MAX), in pieces where they run around recovered files.
  std::vector<FoundFile> decide(Source& source, const Catalog& catalog, uint64_t pos,
                                SplitBudget& splits);

 private:
  struct Held {
    FoundFile file;
    uint64_t decideAt;
  };
  struct Broken {
    uint64_t start;
    const Format* family;
    uint64_t reach;           // on the source
    size_t recoveredSeen = 0;  // the recovered files in its reach when it was last walked
    int walks = 0;
  };
  // The pieces of `need` bytes from `start` on, past the recovered files;
  // empty where a recovered file in their way is no whole number of
  // allocation units from `start`, or a file of its own begins where the
  // pieces would go on.
  std::vector<Range> piecesPast(uint64_t start, uint64_t need) const;
  uint64_t unit() const;
  // Forgets what no file still pending can need.
  void forget(uint64_t pos);

  std::vector<Range> recovered_;  // ascending
  std::vector<uint64_t> starts_;  // of every file found, ascending
  uint64_t firstChecked_ = UINT64_MAX, distances_ = 0;  // their greatest common divisor
  std::vector<Held> held_;
  std::vector<Broken> broken_;
};

}  // namespace mennick
