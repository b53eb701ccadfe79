// Where the structure walks that broke passed heads of files of their own
// family, ahead of the candidates: a candidate at such a head walks on as
// the walk that passed it did, over the same bytes to the same break, so it
// breaks there too, and is not walked again. A disk of copies of one head
// is walked once, not once per copy. Only a walk that could read up to the
// source's end serves (one that its own largest size ended might go on
// further from a later head), and only one that ends the same way (at the
// source's end or before it) as those kept. A walk that keeps the part of
// its file that held up before the break (a cut archive) notes that part
// for each head it passed.
#pragma once

#include "Parser.h"
#include "../Cursor.h"
#include "../Source.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace mennick {

// A head a broken walk passed (on the source), and what a walk from it
// keeps: nothing, or the part of a file named `format` up to `keptEnd` (on
// the source), cut short.
struct PassedHead {
  uint64_t at = 0;
  uint64_t keptEnd = 0;
  std::string_view format;
};

class BrokenWalks {
 public:
  // What a walk from `start` gives where a broken walk passed it;
  // forgets the heads before it.
  std::optional<Found> walkFrom(Source& source, uint64_t start) {
    heads_.erase(heads_.begin(), heads_.lower_bound(start));
    const auto head = heads_.find(start);
    if (head == heads_.end()) return std::nullopt;
    if (ranOut_) source.noteRanOut();
    if (!head->second.keptEnd) return Found{};
    return Found{head->second.keptEnd - start, head->second.format, false, 0, true};
  }
  // Keeps the heads a broken walk that could read up to `walkEnd` passed (on
  // the source); `ranOut`: it needed bytes past the source's end.
  void keep(Source& source, uint64_t walkEnd, const std::vector<PassedHead>& heads, bool ranOut) {
    if (walkEnd < source.size()) return;
    if (heads_.empty()) ranOut_ = ranOut;
    if (ranOut != ranOut_) return;
    for (const PassedHead& head : heads) {
      if (heads_.size() >= kMostHeads) break;
      heads_[head.at] = {head.keptEnd, head.format};
    }
  }

 private:
  static constexpr size_t kMostHeads = 1u << 20;  // 24 bytes each and the map's own
  struct Kept {
    uint64_t keptEnd;
    std::string_view format;
  };
  std::map<uint64_t, Kept> heads_;
  bool ranOut_ = false;
};

// The file of the family `family` at `start` by `walk(cursor, heads)`, unless
// a broken walk passed it: `walk` adds the heads of the family it passes
// (after the cursor's start) where it breaks (finds nothing, or a cut
// part), and leaves them out where its break is its own (a count of
// records, a depth, that a walk from a later head would not reach).
template <class Walk>
Found WalkUnlessBroken(Source& source, std::string_view family, uint64_t start, uint64_t maxLength,
                       Walk walk) {
  BrokenWalks& broken = source.learned<BrokenWalks>(family);
  if (const std::optional<Found> known = broken.walkFrom(source, start)) return *known;
  Cursor c(source, start, maxLength);
  std::vector<PassedHead> heads;
  const bool ranOutBefore = source.takeRanOut();
  const Found found = walk(c, heads);
  const bool ranOut = source.takeRanOut();
  if (ranOut || ranOutBefore) source.noteRanOut();
  if (!found.length || found.cutShort) broken.keep(source, start + c.limit(), heads, ranOut);
  return found;
}

}  // namespace mennick
