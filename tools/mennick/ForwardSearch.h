// Where a byte string next occurs in the source, remembered across the
// candidates of one run. A structure parser that looks for a closing mark
// (a PDF's "startxref", a ZIP entry's data descriptor) would otherwise read
// the same stretch once for every candidate that starts in it: quadratic on
// a disk full of headers without ends. The occurrences found in the stretch
// searched last are kept, so each byte is read about once.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace mennick {

class Source;

class ForwardSearch {
 public:
  ForwardSearch(Source& source, std::string needle) : source_(source), needle_(std::move(needle)) {}

  const std::string& needle() const { return needle_; }

  // The first occurrence that starts at or after `from` and ends at or
  // before `to`; kNone when there is none (or it cannot be read, or the
  // bound stops the walk going on).
  uint64_t next(uint64_t from, uint64_t to);
  static constexpr uint64_t kNone = UINT64_MAX;

 private:
  // Searches on from searchedTo_ (never past `to`) until an occurrence is
  // found; false when none is found.
  bool searchOn(uint64_t to);

  Source& source_;
  std::string needle_;
  // Every occurrence that starts in [searchedFrom_, searchedTo_), in order.
  uint64_t searchedFrom_ = 0, searchedTo_ = 0;
  std::deque<uint64_t> hits_;
};

}  // namespace mennick
