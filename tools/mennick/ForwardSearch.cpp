#include "ForwardSearch.h"

#include "Source.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace mennick {
namespace forward_search {
namespace {
constexpr size_t kSearchPiece = 64 * 1024;
constexpr size_t kMaxKeptHits = 65536;
}  // namespace
}  // namespace forward_search

uint64_t ForwardSearch::next(uint64_t from, uint64_t to) {
  // (each step, a search among the occurrences kept, is work of the walk
  // going on: one that steps over what others found again and again is
  // bounded like its reads)
  if (!source_.walks().spend(std::bit_width(hits_.size()) + 1)) return kNone;
  if (from < searchedFrom_ || from > searchedTo_) {  // a stretch of its own
    hits_.clear();
    searchedFrom_ = searchedTo_ = from;
  }
  auto hit = std::lower_bound(hits_.begin(), hits_.end(), from);
  if (hit == hits_.end()) {
    if (!searchOn(to)) {
      source_.walks().looked(std::min(searchedTo_, to));
      if (to >= source_.size()) source_.noteRanOut();  // the mark may lie past the source's end
      return kNone;
    }
    hit = std::lower_bound(hits_.begin(), hits_.end(), from);
  }
  // (the walk looked as far as the occurrence, read now or for a walk before)
  source_.walks().looked(std::min(*hit + needle_.size(), to));
  return *hit + needle_.size() <= to ? *hit : kNone;
}

bool ForwardSearch::searchOn(uint64_t to) {
  const size_t n = needle_.size();
  const size_t before = hits_.size();
  std::vector<uint8_t> piece;
  while (hits_.size() == before && searchedTo_ + n <= to) {
    piece.resize(
        static_cast<size_t>(std::min<uint64_t>(forward_search::kSearchPiece, to - searchedTo_)));
    // (a search's reading is the run's, done once for every walk: the walk
    // going on pays for it as work)
    const size_t got = source_.readToSearch(searchedTo_, piece.data(), piece.size());
    if (got < n || !source_.walks().spend(got)) return false;  // searched again next time
    const uint8_t* const begin = piece.data();
    for (const uint8_t* at = begin;
         const void* found = ::memmem(at, got - (at - begin), needle_.data(), n);
         at = static_cast<const uint8_t*>(found) + 1)
      hits_.push_back(searchedTo_ +
                      static_cast<uint64_t>(static_cast<const uint8_t*>(found) - begin));
    // every start whose whole occurrence lies in the piece has been looked at
    searchedTo_ += got - (n - 1);
    if (got < piece.size()) break;
  }
  const bool found = hits_.size() > before;
  // only occurrences before the ones just found can go
  for (size_t old = before; hits_.size() > forward_search::kMaxKeptHits && old > 0; --old) {
    searchedFrom_ = hits_.front() + 1;
    hits_.pop_front();
  }
  return found;
}

}  // namespace mennick
