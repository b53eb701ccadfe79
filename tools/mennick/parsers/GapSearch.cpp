#include "GapSearch.h"

#include "../CachedDevice.h"
#include "../DeviceViews.h"
#include "../PassedStretch.h"
#include "../Source.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <vector>

namespace mennick {
namespace gap_search {
namespace {
constexpr size_t kGapWindow = 64 * 1024;

// The processor time of the scanner so far, all its threads.
double ProcessSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
}  // namespace
}  // namespace gap_search

std::vector<uint64_t> FirstPieceEnds(const GapSearch& search, const Grid& grid) {
  std::vector<uint64_t> ends;
  for (uint64_t at = grid.atOrBelow(search.highest);
       at != UINT64_MAX && at > search.lowest && at > search.start; at -= grid.unit)
    ends.push_back(at);
  return ends;
}

namespace gap_search {
namespace {

// The tries of one search, each the first piece, from the file's start to
// an end, joined with a second piece and put to the format's check; what
// they read counts against the search's budget and cap on tries.
class Tries {
 public:
  enum Outcome { kJoined, kMissed, kGivenUp };

  Tries(Source& source, const GapSearch& search, Gap& gap)
      : search_(search),
        gap_(gap),
        cached_(source.device()),
        joinedDevice_(cached_, pieces_),
        cachedSource_(cached_, kGapWindow) {}

  // The source through the search's cache.
  Source& cached() { return cachedSource_; }
  // Counts what was read (a try may add what it read by other ways); true
  // when the budget is spent (the search is over).
  bool spent() {
    gap_.searched += cached_.cost() - counted_;
    counted_ = cached_.cost();
    if (gap_.searched >= gap_.budget) givenUp_ = true;
    return givenUp_;
  }
  // The first piece up to `at` and `second`, put to `check`: the file found
  // in `found` when the check holds.
  Outcome attempt(uint64_t at, const Range& second,
                  const std::function<std::optional<Found>(Source&)>& check, Found& found) {
    if (++tries_ > search_.maxTries || spent()) return givenUp_ = true, kGivenUp;
    pieces_[0] = {search_.start, at - search_.start};
    pieces_[1] = second;
    gap_.fitted = false;
    Source joined(joinedDevice_, kGapWindow);
    const std::optional<Found> tried = check(joined);
    spent();
    if (!tried) return givenUp_ = true, kGivenUp;
    if (!tried->length) return kMissed;
    found = *tried;
    return kJoined;
  }
  // How well the last try joined fits, where the format's check tells.
  std::optional<double> fit() const {
    return gap_.fitted ? std::optional<double>(gap_.fit) : std::nullopt;
  }

 private:
  const GapSearch& search_;
  Gap& gap_;
  std::vector<Range> pieces_ = std::vector<Range>(2);
  CachedDevice cached_;  // the tries read the same stretches over and over
  JoinedDevice joinedDevice_;
  Source cachedSource_;
  uint64_t counted_ = 0;  // of the cache's cost
  uint64_t tries_ = 0;
  bool givenUp_ = false;
};

// Where the first piece may end on `grid`, in the order tried: at the
// joints of the source's ranges and the ends told, then elsewhere.
std::array<std::vector<uint64_t>, 2> OrderedEnds(const Source& source, const GapSearch& search,
                                                 const Grid& grid) {
  std::vector<uint64_t> told = source.joints();
  told.insert(told.end(), search.toldEnds.begin(), search.toldEnds.end());
  std::sort(told.begin(), told.end());
  told.erase(std::unique(told.begin(), told.end()), told.end());
  std::vector<uint64_t> atTold, elsewhere;
  for (uint64_t at : FirstPieceEnds(search, grid))
    (std::binary_search(told.begin(), told.end(), at) ? atTold : elsewhere).push_back(at);
  for (auto end = told.rbegin(); end != told.rend(); ++end)
    if (grid.holds(*end) && *end > search.start && *end <= search.lowest) atTold.push_back(*end);
  if (search.toldEndsOnly) elsewhere.clear();
  return {std::move(atTold), std::move(elsewhere)};
}

// The steps of a search (gap lengths, or how far before the file's start
// its second piece begins), in the order tried: `next(step, lowestEnd)` is the first step past `step` worth
// trying with ends down to `lowestEnd`, or kNoStep where none is.
constexpr uint64_t kNoStep = UINT64_MAX;
using NextStep = std::function<uint64_t(uint64_t step, uint64_t lowestEnd)>;
// The step of the try whose first piece ends at `to` and whose second piece
// begins as much further on as `to` lies past `from`, for a try of `step`
// ending at `from` (kNoStep: none).
using SiblingStep = std::function<uint64_t(uint64_t step, uint64_t from, uint64_t to)>;

// A join that fits no better than this many times the best one, and a
// little, leaves the joint untold.
constexpr double kFitMargin = 1.5, kFitSlack = 0.5;

// The tries of a search, as TryEachStep makes them.
struct StepTries {
  Tries& tries;
  const std::function<Range(uint64_t step, uint64_t at)>& secondPiece;
  const std::function<std::optional<Found>(Source&, uint64_t, uint64_t)>& check;

  Tries::Outcome attempt(uint64_t end, uint64_t step, Found& found) const {
    const Range second = secondPiece(step, end);
    if (!second.length) return Tries::kMissed;
    const auto joinedCheck = [&](Source& joined) { return check(joined, end, step); };
    return tries.attempt(end, second, joinedCheck, found);
  }
};

// A join whose check tells how well it fits (Gap::fit), at `at` and `step`:
// every try whose first piece ends elsewhere among `ends` with its second
// piece moved alike (`sibling`) is tried too, as a wrong joint that takes a
// few sectors of other data for the file's own and leaves as many of its
// own out decodes alike often enough. The one that fits best is kept, and
// nothing where another fits about as well (a joint is taken only where
// its check tells it). Returns the file found, with `at` and `step` moved
// to the join kept.
Found BestOfSiblings(const StepTries& tries, const std::vector<uint64_t>& ends,
                     const SiblingStep& sibling, Found found, double fit, uint64_t& at,
                     uint64_t& step) {
  struct Join {
    Found found;
    uint64_t at, step;
    double fit;
  };
  std::vector<Join> joins{{found, at, step, fit}};
  for (uint64_t end : ends) {
    const uint64_t other = end == at ? kNoStep : sibling(step, at, end);
    if (other == kNoStep) continue;
    Found joined;
    const Tries::Outcome outcome = tries.attempt(end, other, joined);
    if (outcome == Tries::kGivenUp) return {};
    if (outcome == Tries::kJoined)
      joins.push_back({joined, end, other, tries.tries.fit().value_or(0)});
  }
  std::sort(joins.begin(), joins.end(), [](const Join& a, const Join& b) { return a.fit < b.fit; });
  if (joins.size() > 1 && joins[1].fit < joins[0].fit * kFitMargin + kFitSlack) return {};
  at = joins[0].at;
  step = joins[0].step;
  return joins[0].found;
}

// Each step, each end on `grid` for each: the ends at the joints of the
// source's ranges through all the steps first, then the others, each list
// from the last end down. `secondPiece(step, at)` is the second piece of a try (none
// where its length is 0), and `check(joined, at, step)` the format's check.
// Returns the file found, with its end and step in `at` and `step`.
Found TryEachStep(const Source& source, const GapSearch& search, const Grid& grid, Tries& tries,
                  const NextStep& next, const SiblingStep& sibling,
                  const std::function<Range(uint64_t step, uint64_t at)>& secondPiece,
                  const std::function<std::optional<Found>(Source&, uint64_t, uint64_t)>& check,
                  uint64_t& at, uint64_t& step) {
  const std::array<std::vector<uint64_t>, 2> ordered = OrderedEnds(source, search, grid);
  std::vector<uint64_t> allEnds = ordered[0];
  allEnds.insert(allEnds.end(), ordered[1].begin(), ordered[1].end());
  const StepTries stepTries{tries, secondPiece, check};
  for (const std::vector<uint64_t>& ends : ordered) {
    if (ends.empty()) continue;
    Found found;
    for (step = next(0, ends.back()); step != kNoStep; step = next(step, ends.back())) {
      if (tries.spent()) return {};
      for (uint64_t end : ends) {
        at = end;
        const Tries::Outcome outcome = stepTries.attempt(end, step, found);
        if (outcome == Tries::kGivenUp) return {};
        if (outcome != Tries::kJoined) continue;
        const std::optional<double> fit = tries.fit();
        return fit ? BestOfSiblings(stepTries, allEnds, sibling, found, *fit, at, step) : found;
      }
    }
    if (tries.spent()) return {};
  }
  return {};
}

}  // namespace
}  // namespace gap_search

Found SearchGap(Source& source, const GapSearch& search, const GapLengthFits& lengthFits,
                const GapJoinTry& tryJoin, Gap& gap) {
  gap_search::Tries tries(source, search, gap);
  const Grid sectors;
  const uint64_t unit = sectors.unit;
  std::vector<int8_t> fits;  // per gap length: not asked yet (-1), or the answer
  auto next = [&](uint64_t length, uint64_t lowestEnd) {
    for (length += unit; length <= search.maxGap && lowestEnd + length < source.size();
         length += unit) {
      const size_t index = length / unit - 1;
      if (index >= fits.size()) fits.resize(index + 1, -1);
      if (fits[index] < 0) fits[index] = lengthFits(tries.cached(), length) ? 1 : 0;
      if (fits[index] == 1) return length;
      if (tries.spent()) break;
    }
    return gap_search::kNoStep;
  };
  auto secondPiece = [&](uint64_t length, uint64_t at) {
    return at + length < source.size() ? Range{at + length, source.size() - at - length} : Range{};
  };
  // (a sibling keeps the gap's length)
  auto sibling = [](uint64_t length, uint64_t, uint64_t) { return length; };
  uint64_t at = 0, length = 0;
  const Found found = TryEachStep(source, search, sectors, tries, next, sibling, secondPiece,
                                  tryJoin, at, length);
  if (found.length) {
    gap.at = at, gap.length = length;
    gap.firstFrom = std::min(at, (search.lowest / kPieceStep + 1) * kPieceStep);
  }
  return found;
}

Found SearchGapBehind(Source& source, const GapSearch& search, const GapBehindTry& tryJoin,
                      Gap& gap) {
  if (!source.passed() || source.passed()->from() >= search.start) return {};
  const PassedStretch& passed = *source.passed();
  const Grid files = passed.grid();
  const Grid grid = files.holds(search.start) ? files : Grid{};
  gap_search::Tries tries(source, search, gap);
  // the second piece runs from `distance` before the file's start up to it,
  // or up to the first bytes a file found holds
  auto free = [&](uint64_t distance) {
    return passed.freeFrom(search.start - distance, search.start);
  };
  // the places of the grid before the start, nearest first, past bytes held
  // at once; each place looked at counts as a try, so that a volume of many
  // files found costs a search no more than its tries
  uint64_t looks = 0;
  auto next = [&](uint64_t distance, uint64_t) {
    uint64_t second = grid.atOrBelow(search.start - distance - 1);
    while (second != UINT64_MAX && second >= passed.from() && ++looks <= search.maxTries) {
      if (free(search.start - second)) return search.start - second;
      const uint64_t held = passed.heldFrom(second);
      if (held == 0) break;
      second = grid.atOrBelow(held - 1);
    }
    return gap_search::kNoStep;
  };
  auto secondPiece = [&](uint64_t distance, uint64_t) {
    return Range{search.start - distance, free(distance)};
  };
  auto check = [&](Source& joined, uint64_t at, uint64_t distance) {
    return tryJoin(joined, at, search.start - distance);
  };
  // (a sibling's second piece begins nearer the start as its first piece ends further on)
  auto sibling = [&](uint64_t distance, uint64_t from, uint64_t to) {
    const uint64_t moved = distance + from - to;  // (modulo 2^64)
    return moved - 1 < search.start - passed.from() ? moved : gap_search::kNoStep;
  };
  uint64_t at = 0, distance = 0;
  const Found found = TryEachStep(source, search, grid, tries, next, sibling, secondPiece, check,
                                  at, distance);
  if (found.length) gap.at = at, gap.length = distance, gap.behind = true;
  return found;
}

SplitBudget::Timed::Timed(SplitBudget& budget)
    : budget_(budget), start_(gap_search::ProcessSeconds()) {}

SplitBudget::Timed::~Timed() { budget_.searchSeconds_ += gap_search::ProcessSeconds() - start_; }

void SplitBudget::addRead(uint64_t from, uint64_t to) {
  while (from < to) {
    const uint64_t region = from / kRegionBytes;
    const uint64_t end = std::min(to, (region + 1) * kRegionBytes);
    regions_[region].read += end - from;
    from = end;
  }
}

bool SplitBudget::allows(GapCarveFn search, uint64_t at) const {
  const auto region = regions_.find(at / kRegionBytes);
  if (region == regions_.end()) return left(at) > 0;
  for (const auto& [format, misses] : region->second.misses)
    if (format == search && misses >= kMissesInARow) return false;
  return left(at) > 0;
}

void SplitBudget::searched(GapCarveFn search, uint64_t at, const Gap& gap, bool found) {
  spend(at, gap.searched);
  if (!gap.searched && !found) return;  // nothing was tried
  auto& misses = regions_[at / kRegionBytes].misses;
  auto entry = std::find_if(misses.begin(), misses.end(),
                            [&](const auto& kept) { return kept.first == search; });
  if (entry == misses.end()) entry = misses.insert(misses.end(), {search, 0});
  entry->second = found ? 0 : entry->second + 1;
}

uint64_t SplitBudget::left(uint64_t at) const {
  if (!on_) return 0;
  const double others = gap_search::ProcessSeconds() - searchSeconds_;
  if (searchSeconds_ >= others / kTimeShare + kTimeAllowance) return 0;
  const auto region = regions_.find(at / kRegionBytes);
  if (region == regions_.end()) return kAllowance;
  const uint64_t limit = region->second.read / 2 + kAllowance;
  return limit > region->second.spent ? limit - region->second.spent : 0;
}

void SetLaterGap(uint64_t start, const Gap& later, Gap& gap) {
  gap.laterAt = start + later.at + gap.length;
  gap.laterLength = later.length;
}

}  // namespace mennick
