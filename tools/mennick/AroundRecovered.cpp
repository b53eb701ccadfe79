#include "AroundRecovered.h"

#include "CachedDevice.h"

#include <algorithm>

namespace mennick {
namespace around_recovered {
namespace {

constexpr uint64_t kSectorBytes = 512;  // the unit the views count bad blocks in
constexpr size_t kMostBroken = 16;              // candidates kept for walking again
constexpr int kMostWalks = 16;                  // walks of one candidate
constexpr uint64_t kBrokenReach = 32ull << 20;  // how far past its start a candidate's rest may lie
// the window of a walk again: what it reads past where it breaks counts as its work
constexpr size_t kViewWindow = 64 * 1024;

bool byStart(const Range& a, const Range& b) { return a.start < b.start; }

void insertByStart(std::vector<Range>& ranges, const Range& range) {
  ranges.insert(std::upper_bound(ranges.begin(), ranges.end(), range, byStart), range);
}

bool SamePieces(const std::vector<Range>& a, const std::vector<Range>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Range& x, const Range& y) {
    return x.start == y.start && x.length == y.length;
  });
}

}  // namespace
}  // namespace around_recovered

void AroundRecovered::addRange(uint64_t start, uint64_t end) {
  if (end > start) ranges_.push_back({start, end - start});
}

bool AroundRecovered::walkedAgain(const FoundFile& file) {
  return !file.verified && !file.cutShort && !file.lengthInHeader && file.format &&
         file.format->gapCarver;
}

bool AroundRecovered::found(const FoundFile& file) {
  starts_.insert(std::upper_bound(starts_.begin(), starts_.end(), file.start), file.start);
  if (walkedAgain(file)) {  // its span is its own to walk again, no file in its way
    broke(file.start, *file.format);
    broken_.back().written = true;
    broken_.back().joinedUntold = file.firstEndsFrom != 0;
    broken_.back().readTo = file.end();  // what its walk read
    return true;
  }
  for (const Range& piece : file.pieces()) around_recovered::insertByStart(files_, piece);
  if (file.verified) {
    for (const Range& piece : file.pieces()) around_recovered::insertByStart(recovered_, piece);
    allocation_.note(file.start);
    return false;
  }
  if (file.cutShort || !file.lengthInHeader || !file.format) return false;
  held_.push_back({file, file.format->name, file.end()});
  held_.back().file.format = nullptr;
  return true;
}

void AroundRecovered::broke(uint64_t pos, const Format& family) {
  if (broken_.size() >= around_recovered::kMostBroken) broken_.erase(broken_.begin());
  broken_.push_back({pos, family, pos + std::min(family.maxSize, around_recovered::kBrokenReach)});
}

std::vector<Range> AroundRecovered::piecesPast(const std::vector<Range>& passed, uint64_t start,
                                               uint64_t need) const {
  const uint64_t u = allocation_.unit();
  auto passedAt = [&](uint64_t at) {
    return std::binary_search(passed.begin(), passed.end(), Range{at, 0},
                              around_recovered::byStart);
  };
  // the range that holds `start`, and the ones after it: the live data
  // between them is passed over too
  auto range =
      std::upper_bound(ranges_.begin(), ranges_.end(), Range{start, 0}, around_recovered::byStart);
  if (range == ranges_.begin() || std::prev(range)->end() <= start) return {};
  --range;
  std::vector<Range> pieces;
  auto next =
      std::upper_bound(passed.begin(), passed.end(), Range{start, 0}, around_recovered::byStart);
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

std::vector<Range> AroundRecovered::checkedPiecesPastFound(Source& source, FoundFile& file,
                                                           SplitBudget& splits) const {
  std::vector<Range> pieces = piecesPast(files_, file.start, file.length);
  uint64_t placed = 0;
  for (const Range& piece : pieces) placed += piece.length;
  if (pieces.size() < 2 || placed < file.length || !splits.left()) return {};
  const SplitBudget::Timed timed(splits);
  CachedDevice cached(source.device());  // counts what is read
  JoinedDevice view(cached, pieces);
  Source viewed(view, around_recovered::kViewWindow, around_recovered::kSectorBytes, nullptr);
  const Found again = file.format->parser(viewed, 0, viewed.size());
  splits.spend(cached.cost());
  if (!again.verified || again.length != file.length) return {};
  file.verified = true;
  return pieces;
}

std::optional<FoundFile> AroundRecovered::walkAgain(Source& source, const Catalog& catalog,
                                                    Broken& broken, SplitBudget& splits) {
  const SplitBudget::Timed timed(splits);
  ++broken.walks;
  std::vector<Range> pieces = piecesPast(files_, broken.start, broken.reach - broken.start);
  if (pieces.size() < 2) return {};
  CachedDevice cached(source.device());  // counts what is read
  JoinedDevice view(cached, pieces);
  Source viewed(view, around_recovered::kViewWindow, around_recovered::kSectorBytes, nullptr);
  const Found again =
      broken.family.parser(viewed, 0, std::min(broken.family.maxSize, viewed.size()));
  splits.spend(cached.cost());
  broken.readTo = cached.readTo();
  // (a file its search joined where it could not tell is written again
  // where its walk takes it whole without the files found in its span)
  if ((!again.verified && !broken.joinedUntold) || again.cutShort ||
      again.length <= pieces.front().length)
    return {};
  uint64_t left = again.length;
  for (Range& piece : pieces) left -= piece.length = std::min(piece.length, left);
  std::erase_if(pieces, [](const Range& piece) { return piece.length == 0; });
  FoundFile joined{broken.start, again.length, catalog.find(again.format), again.verified,
                   std::move(pieces)};
  joined.held = joined.repieced = broken.written;  // written again over what was written of it
  return joined;
}

std::vector<FoundFile> AroundRecovered::decide(Source& source, const Catalog& catalog,
                                               uint64_t pos, bool runEnds, SplitBudget& splits) {
  std::vector<FoundFile> decided;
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
  for (auto broken = broken_.begin(); broken != broken_.end();) {
    std::optional<FoundFile> joined;
    if (worthWalking(*broken, runEnds) && broken->walks < around_recovered::kMostWalks &&
        splits.left()) {
      joined = walkAgain(source, catalog, *broken, splits);
      broken->foundSeen = foundInRead(*broken);
      broken->rangesSeen = ranges_.size();
    }
    if (joined) {
      if (joined->verified) found(*joined);  // (an unchecked one is known by its start already)
      decided.push_back(std::move(*joined));
    }
    if (joined || pos >= broken->reach)
      broken = broken_.erase(broken);
    else
      ++broken;
  }
  forget(pos);
  return decided;
}

size_t AroundRecovered::foundInRead(const Broken& broken) const {
  const auto from = std::upper_bound(files_.begin(), files_.end(), Range{broken.start, 0},
                                     around_recovered::byStart);
  const Range to{std::min(broken.reach, broken.readTo), 0};
  return static_cast<size_t>(std::lower_bound(from, files_.end(), to, around_recovered::byStart) -
                             from);
}

bool AroundRecovered::worthWalking(const Broken& broken, bool rangeEnds) const {
  if (foundInRead(broken) > broken.foundSeen || !broken.rangesSeen) return true;
  // a range scanned past those its last walk read to the end of
  return rangeEnds && ranges_.size() > broken.rangesSeen &&
         broken.readTo >= ranges_[broken.rangesSeen - 1].end();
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
