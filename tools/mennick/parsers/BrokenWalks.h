// Where the structure walks that broke passed heads of files of their own
// family, ahead of the candidates: a candidate at such a head walks on as
// the walk that passed it did, over the same bytes to the same break, so it
// breaks there too, and is not walked again. A disk of copies of one head
// is walked once, not once per copy. Only a walk that could read up to the
// source's end serves (one that its own largest size ended might go on
// further from a later head); a head it passed ends as it did (at the
// source's end or before it). A walk that keeps the part of
// its file that held up before the break (a cut archive) notes that part
// for each head it passed; a search that learns where the files of other
// heads end (a CRW's closing table) notes those ends.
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

// A head a walk passed (on the source), and what a walk from it gives:
// nothing (`end` 0), or a file named `format` up to `end` on the source,
// cut short where `cut` (the part that held up before the break).
struct PassedHead {
  uint64_t at = 0;
  uint64_t end = 0;
  std::string_view format;
  bool cut = false;
};

class BrokenWalks {
 public:
  // What a walk from `start` gives where a broken walk passed it;
  // forgets the heads before it.
  std::optional<Found> walkFrom(Source& source, uint64_t start) {
    heads_.erase(heads_.begin(), heads_.lower_bound(start));
    const auto head = heads_.find(start);
    if (head == heads_.end()) return std::nullopt;
    const Kept& kept = head->second;
    if (kept.ranOut) source.noteRanOut();
    return kept.end ? Found{kept.end - start, kept.format, false, 0, kept.cut} : Found{};
  }
  // Keeps the heads a broken walk that could read up to `walkEnd` passed (on
  // the source); `ranOut`: it needed bytes past the source's end.
  void keep(Source& source, uint64_t walkEnd, const std::vector<PassedHead>& heads, bool ranOut) {
    if (walkEnd < source.size()) return;
    for (const PassedHead& head : heads) {
      if (heads_.size() >= kMostHeads) break;
      heads_[head.at] = {head.end, head.format, head.cut, ranOut};
    }
  }

 private:
  static constexpr size_t kMostHeads = 1u << 20;  // 32 bytes each and the map's own
  struct Kept {
    uint64_t end;
    std::string_view format;
    bool cut, ranOut;
  };
  std::map<uint64_t, Kept> heads_;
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
  // (a walk the bound stopped broke where it was stopped: no head's walk)
  if ((!found.length || found.cutShort) && !source.walks().walkBounded())
    broken.keep(source, start + c.limit(), heads, ranOut);
  return found;
}

}  // namespace mennick
