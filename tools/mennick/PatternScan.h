// The candidate search of the byte-by-byte scan: a few fixed bytes of every
// signature (SearchedLiterals) compiled into Hyperscan databases
// (PatternDatabase), which report in a pass over a window every position
// where some signature may match, whatever its alignment. The candidate
// table still decides each position; this only spares it the positions
// where nothing can match.
//
// A large window is read and searched in slices at once, one per thread, up
// to four: each thread searches the bytes it has just read, still in its
// cache. On one thread the search takes longer than reading the window, and
// the sector-step scan does no more than read it.
#pragma once

#include "Catalog.h"
#include "PatternDatabase.h"
#include "SliceWorkers.h"
#include "Source.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct hs_scratch;

namespace mennick {

class PatternScan {
 public:
  // The search for the signatures of `formats`, with the database of
  // `prebuilt` where it suits them (see PatternDatabase).
  explicit PatternScan(const std::vector<Format>& formats,
                       const PrebuiltPatterns* prebuilt = nullptr);
  ~PatternScan();
  PatternScan(const PatternScan&) = delete;
  PatternScan& operator=(const PatternScan&) = delete;

  // False when the database could not be built (see error()).
  bool ready() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // The window of `source` from pos on (see Source::window), read and
  // searched at once; `starts` gets, in order and without repeats, every
  // position of the window where a signature of the formats may begin, its
  // fixed bytes searched for within the window.
  const uint8_t* window(Source& source, uint64_t pos, size_t need, uint64_t until,
                        size_t& available, std::vector<uint64_t>& starts) const;

 private:
  // Adds to `starts` the candidates of the literals that end in
  // (endsAfter, to] of `window` (which begins at position `base`), searched
  // from `from` on with the scratch of `slice`.
  void search(size_t slice, const uint8_t* window, size_t from, size_t to, size_t endsAfter,
              uint64_t base, std::vector<uint64_t>& starts) const;

  std::vector<Database> databases_;
  std::vector<hs_scratch*> scratches_;  // one per slice
  // Per literal: its reaches are reaches_[firstReach_[id], firstReach_[id + 1]).
  std::vector<uint32_t> firstReach_;
  std::vector<uint32_t> reaches_;
  size_t longest_ = 0;  // bytes of the longest literal
  std::unique_ptr<SliceWorkers> workers_;
  mutable std::vector<std::vector<uint64_t>> sliceStarts_;
  std::string error_;
};

}  // namespace mennick
