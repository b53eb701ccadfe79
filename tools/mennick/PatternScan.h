// The candidate search of the byte-by-byte scan: a few fixed bytes of every
// signature (SearchedLiterals) compiled into one Hyperscan database, which
// reports in one pass over a window every position where some signature may
// match, whatever its alignment. The candidate table still decides each
// position; this only spares it the positions where nothing can match.
//
// A large window is searched in slices at once, one per thread, up to four:
// on one thread the search takes about twice as long as reading the window,
// and the sector-step scan does no more than read it.
#pragma once

#include "Catalog.h"
#include "SliceWorkers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct hs_database;
struct hs_scratch;

namespace mennick {

class PatternScan {
 public:
  explicit PatternScan(const std::vector<Format>& formats);
  ~PatternScan();
  PatternScan(const PatternScan&) = delete;
  PatternScan& operator=(const PatternScan&) = delete;

  // False when the database could not be built (see error()).
  bool ready() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Fills `starts`, in order and without repeats, with every position in
  // [base, before) whose signature lies within the `length` bytes of `data`,
  // which begin at position `base` of the source.
  void candidates(const uint8_t* data, size_t length, uint64_t base, uint64_t before,
                  std::vector<uint64_t>& starts) const;

 private:
  // The candidates of the literals that end in (from, to] of `data`, into
  // `starts`, with the given slice's scratch.
  void searchSlice(size_t slice, const uint8_t* data, size_t from, size_t to, uint64_t base,
                   uint64_t before, std::vector<uint64_t>& starts) const;

  hs_database* database_ = nullptr;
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
