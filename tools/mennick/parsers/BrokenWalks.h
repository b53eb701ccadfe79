// Where the structure walks that broke passed heads of files of their own
// family, ahead of the candidates: a candidate at such a head walks on as
// the walk that passed it did, over the same bytes to the same break, so it
// breaks there too, and is not walked again. A disk of copies of one head
// is walked once, not once per copy. Only a walk that could read up to the
// source's end serves (one that its own largest size ended might go on
// further from a later head), and only one that ends the same way (at the
// source's end or before it) as those kept.
#pragma once

#include "Parser.h"
#include "../Cursor.h"
#include "../Source.h"

#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

namespace mennick {

class BrokenWalks {
 public:
  // Whether a walk from `start` is known to break; forgets the heads before it.
  bool breaksAt(Source& source, uint64_t start) {
    heads_.erase(heads_.begin(), heads_.lower_bound(start));
    if (!heads_.count(start)) return false;
    if (ranOut_) source.noteRanOut();
    return true;
  }
  // Keeps the heads a broken walk that could read up to `walkEnd` passed (on
  // the source); `ranOut`: it needed bytes past the source's end.
  void keep(Source& source, uint64_t walkEnd, const std::vector<uint64_t>& heads, bool ranOut) {
    if (walkEnd < source.size()) return;
    if (heads_.empty()) ranOut_ = ranOut;
    if (ranOut != ranOut_) return;
    for (uint64_t head : heads) {
      if (heads_.size() >= kMostHeads) break;
      heads_.insert(head);
    }
  }

 private:
  static constexpr size_t kMostHeads = 1u << 20;  // 8 bytes each and the set's own
  std::set<uint64_t> heads_;
  bool ranOut_ = false;
};

// The file of the family `family` at `start` by `walk(cursor, heads)`, unless
// a broken walk passed it: `walk` adds the heads of the family it passes
// (after the cursor's start, on the source), and leaves them out where its
// break is its own (a count of records, a depth, that a walk from a later
// head would not reach).
template <class Walk>
Found WalkUnlessBroken(Source& source, std::string_view family, uint64_t start,
                       uint64_t maxLength, Walk walk) {
  BrokenWalks& broken = source.learned<BrokenWalks>(family);
  if (broken.breaksAt(source, start)) return {};
  Cursor c(source, start, maxLength);
  std::vector<uint64_t> heads;
  const bool ranOutBefore = source.takeRanOut();
  const Found found = walk(c, heads);
  const bool ranOut = source.takeRanOut();
  if (ranOut || ranOutBefore) source.noteRanOut();
  if (!found.length) broken.keep(source, start + c.limit(), heads, ranOut);
  return found;
}

}  // namespace mennick
