// The candidate search of the byte-by-byte scan: the longest run of fixed
// bytes of every signature of the catalogue compiled into one Hyperscan
// database, which reports in one pass over a window every position where
// some signature may match, whatever its alignment. The candidate table
// still decides each position; this only spares it the positions where
// nothing can match.
#pragma once

#include "Catalog.h"

#include <cstdint>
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
  bool ready() const { return database_ && scratch_; }
  const std::string& error() const { return error_; }

  // Fills `starts`, in order and without repeats, with every position in
  // [base, before) whose signature lies within the `length` bytes of `data`,
  // which begin at position `base` of the source.
  void candidates(const uint8_t* data, size_t length, uint64_t base, uint64_t before,
                  std::vector<uint64_t>& starts) const;

 private:
  hs_database* database_ = nullptr;
  hs_scratch* scratch_ = nullptr;
  std::vector<uint32_t> reach_;  // per pattern: signature offset plus where its run ends
  std::string error_;
};

}  // namespace mennick
