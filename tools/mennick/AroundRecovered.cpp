// The held-file half of AroundRecovered, and what both halves keep of the
// scan (the ranges, the files found, the pieces past them); the broken-walk
// half is AroundRecoveredWalks.cpp.
#include "AroundRecovered.h"

#include "CachedDevice.h"
#include "JoinedRanges.h"

#include <algorithm>

namespace mennick {
namespace around_recovered {
namespace {

// the window of a walk over pieces: what it reads past where it breaks counts as its work
constexpr size_t kViewWindow = 64 * 1024;

bool SamePieces(const std::vector<Range>& a, const std::vector<Range>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Range& x, const Range& y) {
    return x.start == y.start && x.length == y.length;
  });
}

}  // namespace
}  // namespace around_recovered

bool AroundRecovered::byStart(const Range& a, const Range& b) { return a.start < b.start; }

void AroundRecovered::insertByStart(std::vector<Range>& ranges, const Range& range) {
  ranges.insert(std::upper_bound(ranges.begin(), ranges.end(), range, byStart), range);
}

void AroundRecovered::addRange(uint64_t start, uint64_t end) {
  if (end > start) ranges_.push_back({start, end - start});
}

bool AroundRecovered::found(const FoundFile& file) {
  starts_.insert(std::upper_bound(starts_.begin(), starts_.end(), file.start), file.start);
  if (walkedAgain(file) && !file.format->placesParts) {
    // its span is its own to walk again, no file in its way
    broke(file.start, *file.format);
    broken_.back().written = true;
    broken_.back().joinedUntold = file.firstEndsFrom != 0;
    broken_.back().readTo = file.end();  // what its walk read
    return true;
  }
  for (const Range& piece : file.pieces()) insertByStart(files_, piece);
  if (file.verified) {
    for (const Range& piece : file.pieces()) insertByStart(recovered_, piece);
    allocation_.note(file.start);
  }
  if (file.firstPiece || walkedAgain(file)) {
    // written as it stands; its rest may lie past files found later, the
    // first of them where its walk stopped (it looked at their first bytes)
    broke(file.start, *file.format);
    broken_.back().written = true;
    if (!file.firstPiece) broken_.back().readTo = file.end() + 1;
    return true;
  }
  if (file.verified || file.cutShort || !file.lengthInHeader || !file.format) return false;
  held_.push_back({file, file.format->name, file.end()});
  held_.back().file.format = nullptr;
  return true;
}

std::vector<Range> AroundRecovered::piecesPast(const std::vector<Range>& passed, uint64_t start,
                                               uint64_t need) const {
  const uint64_t u = allocation_.unit();
  auto passedAt = [&](uint64_t at) {
    return std::binary_search(passed.begin(), passed.end(), Range{at, 0}, byStart);
  };
  // the range that holds `start`, and the ones after it: the live data
  // between them is passed over too
  auto range = std::upper_bound(ranges_.begin(), ranges_.end(), Range{start, 0}, byStart);
  if (range == ranges_.begin() || std::prev(range)->end() <= start) return {};
  --range;
  std::vector<Range> pieces;
  auto next = std::upper_bound(passed.begin(), passed.end(), Range{start, 0}, byStart);
  for (uint64_t at = start; need;) {
    while (next != passed.end() && next->start < at) ++next;  // passed over already
    if (at >= range->end()) {  // the next range, past live data
      if (++range == ranges_.end()) break;
      at = range->start;
      continue;
    }
    const uint64_t stop = std::min(next == passed.end() ? UINT64_MAX : next->start, range->end());
    if (stop - at >= need) {
      pieces.push_back({at, need});
      break;
    }
    if (stop > at) {
      pieces.push_back({at, stop - at});
      need -= stop - at;
    }
    if (stop == range->end()) {
      at = stop;
      continue;
    }
    if ((next->start - start) % u != 0) return {};
    at = start + (next->end() - start + u - 1) / u * u;
    ++next;
    if (!passedAt(at) && std::binary_search(starts_.begin(), starts_.end(), at)) return {};
  }
  return pieces;
}

Found AroundRecovered::walkOver(Source& source, const Format& family,
                                const std::vector<Range>& pieces, uint64_t maxLength,
                                SplitBudget& splits, uint64_t* readTo) {
  CachedDevice cached(source.device());  // counts what is read
  JoinedDevice view(cached, pieces);
  Source viewed(view, around_recovered::kViewWindow);
  viewed.setJoints(JoinedRanges(pieces).joints());
  const Found walked = family.parser(viewed, 0, maxLength);
  splits.spend(pieces.front().start, cached.cost());
  if (readTo) *readTo = cached.readTo();
  return walked;
}

std::vector<Range> AroundRecovered::checkedPiecesPastFound(Source& source, FoundFile& file,
                                                           SplitBudget& splits) const {
  std::vector<Range> pieces = piecesPast(files_, file.start, file.length);
  uint64_t placed = 0;
  for (const Range& piece : pieces) placed += piece.length;
  if (pieces.size() < 2 || placed < file.length || !splits.left(file.start)) return {};
  const SplitBudget::Timed timed(splits);
  const Found again = walkOver(source, *file.format, pieces, placed, splits);
  if (!again.verified || again.length != file.length) return {};
  file.verified = true;
  return pieces;
}

std::vector<FoundFile> AroundRecovered::decide(Source& source, const Catalog& catalog,
                                               uint64_t pos, bool runEnds, SplitBudget& splits) {
  std::vector<FoundFile> decided;
  decideHeld(source, catalog, pos, runEnds, splits, decided);
  decideBroken(source, catalog, pos, runEnds, splits, decided);
  forget(pos);
  return decided;
}

void AroundRecovered::decideHeld(Source& source, const Catalog& catalog, uint64_t pos, bool runEnds,
                                 SplitBudget& splits, std::vector<FoundFile>& decided) {
  for (auto held = held_.begin(); held != held_.end();) {
    if (held->decideAt > pos && !runEnds) {
      ++held;
      continue;
    }
    FoundFile& file = held->file;
    std::vector<Range> pieces = piecesPast(recovered_, file.start, file.length);
    uint64_t placed = 0;
    for (const Range& piece : pieces) placed += piece.length;
    if (!pieces.empty() && placed < file.length) {  // its rest lies in a range yet to come
      held->decideAt = std::max(held->decideAt, ranges_.back().end());
      ++held;
      continue;
    }
    file.format = catalog.find(held->format);
    if (file.format) {
      std::vector<Range> checked = checkedPiecesPastFound(source, file, splits);
      if (!checked.empty()) pieces = std::move(checked);
    }
    if (file.format && !pieces.empty() && !around_recovered::SamePieces(pieces, file.pieces())) {
      // the scan has yet to pass the bytes it runs on into
      if (pieces.back().end() > held->decideAt && !runEnds) {
        held->decideAt = pieces.back().end();
        ++held;
        continue;
      }
      file.split = pieces;
      file.repieced = true;
      decided.push_back(std::move(file));
    }
    held = held_.erase(held);
  }
}

uint64_t AroundRecovered::pendingFrom() const {
  uint64_t from = UINT64_MAX;
  for (const Held& held : held_) from = std::min(from, held.file.start);
  for (const Broken& broken : broken_) from = std::min(from, broken.start);
  return from;
}

void AroundRecovered::forget(uint64_t pos) {
  const uint64_t keep = std::min(pos, pendingFrom());
  // the first ones, by start, that end before it: a file held long (one
  // whose rest waits for a later range) costs no work at each call
  auto forgetEnded = [keep](std::vector<Range>& ranges) {
    ranges.erase(ranges.begin(), std::find_if(ranges.begin(), ranges.end(),
                                              [keep](const Range& r) { return r.end() > keep; }));
  };
  forgetEnded(recovered_);
  forgetEnded(files_);
  starts_.erase(starts_.begin(), std::lower_bound(starts_.begin(), starts_.end(), keep));
}

}  // namespace mennick
