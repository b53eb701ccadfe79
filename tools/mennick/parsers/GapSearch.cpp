#include "GapSearch.h"

#include "../CachedDevice.h"
#include "../DeviceViews.h"
#include "../Source.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace mennick {
namespace {
constexpr size_t kGapWindow = 64 * 1024;

// The processor time of the scanner so far, all its threads.
double ProcessSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
}  // namespace

std::vector<uint64_t> FirstPieceEnds(const GapSearch& search) {
  std::vector<uint64_t> ends;
  for (uint64_t at = search.highest / kPieceStep * kPieceStep;
       at > search.lowest && at > search.start; at -= kPieceStep)
    ends.push_back(at);
  return ends;
}

Found SearchGap(Source& source, const GapSearch& search, const GapLengthFits& lengthFits,
                const GapJoinTry& tryJoin, Gap& gap) {
  // where the first piece may end, in the order tried: at joints, then elsewhere
  const std::vector<uint64_t>& joints = source.joints();  // ascending
  std::vector<uint64_t> atJoints, elsewhere;
  for (uint64_t at : FirstPieceEnds(search))
    (std::binary_search(joints.begin(), joints.end(), at) ? atJoints : elsewhere).push_back(at);
  for (auto joint = joints.rbegin(); joint != joints.rend(); ++joint)
    if (*joint % kPieceStep == 0 && *joint > search.start && *joint <= search.lowest)
      atJoints.push_back(*joint);
  std::vector<Range> pieces(2);
  CachedDevice cached(source.device());  // the tries read the same stretches over and over
  JoinedDevice joinedDevice(cached, pieces);
  Source cachedSource(cached, kGapWindow, kPieceStep, nullptr);
  uint64_t counted = 0;  // of the cache's cost
  // counts what was read (the tries may add what they read by other ways);
  // true when the budget is spent
  auto spent = [&] {
    gap.searched += cached.cost() - counted;
    counted = cached.cost();
    return gap.searched >= gap.budget;
  };
  std::vector<int8_t> fits;  // per gap length: not asked yet (-1), or the answer
  auto fitsAt = [&](uint64_t length) {
    const size_t index = length / kPieceStep - 1;
    if (index >= fits.size()) fits.resize(index + 1, -1);
    if (fits[index] < 0) fits[index] = lengthFits(cachedSource, length) ? 1 : 0;
    return fits[index] == 1;
  };
  uint64_t tries = 0;
  bool givenUp = false;
  // Each gap length from the shortest up, each of `ends` (the lowest last) for each.
  auto tryEnds = [&](const std::vector<uint64_t>& ends) -> Found {
    for (uint64_t length = kPieceStep;
         length <= search.maxGap && ends.back() + length < source.size(); length += kPieceStep) {
      const bool fits = fitsAt(length);
      if (spent()) {
        givenUp = true;
        return {};
      }
      if (!fits) continue;
      for (uint64_t at : ends) {
        if (at + length >= source.size()) continue;
        if (++tries > search.maxTries || spent()) {
          givenUp = true;
          return {};
        }
        pieces[0] = {search.start, at - search.start};
        pieces[1] = {at + length, source.size() - at - length};
        Source joined(joinedDevice, kGapWindow, kPieceStep, nullptr);
        const std::optional<Found> found = tryJoin(joined, at, length);
        spent();
        if (!found) {
          givenUp = true;
          return {};
        }
        if (!found->length) continue;
        gap.at = at;
        gap.length = length;
        return *found;
      }
    }
    return {};
  };
  for (const std::vector<uint64_t>* ends : {&atJoints, &elsewhere}) {
    if (ends->empty()) continue;
    const Found found = tryEnds(*ends);
    if (found.length || givenUp) return found;
  }
  return {};
}

SplitBudget::Timed::Timed(SplitBudget& budget) : budget_(budget), start_(ProcessSeconds()) {}

SplitBudget::Timed::~Timed() { budget_.searchSeconds_ += ProcessSeconds() - start_; }

uint64_t SplitBudget::left() const {
  if (!on_ || spent_ >= read_ / 2 + kAllowance) return 0;
  const double others = ProcessSeconds() - searchSeconds_;
  if (searchSeconds_ >= others / kTimeShare + kTimeAllowance) return 0;
  return read_ / 2 + kAllowance - spent_;
}

bool SplitBudget::allows(GapCarveFn search) const {
  if (left() == 0) return false;
  for (const auto& [format, misses] : misses_)
    if (format == search) return misses < kMissesInARow;
  return true;
}

void SplitBudget::searched(GapCarveFn search, const Gap& gap, bool found) {
  spend(gap.searched);
  if (!gap.searched && !found) return;  // nothing was tried
  auto entry = std::find_if(misses_.begin(), misses_.end(),
                            [&](const auto& kept) { return kept.first == search; });
  if (entry == misses_.end()) entry = misses_.insert(misses_.end(), {search, 0});
  entry->second = found ? 0 : entry->second + 1;
}

void SetLaterGap(uint64_t start, const Gap& later, Gap& gap) {
  gap.laterAt = start + later.at + gap.length;
  gap.laterLength = later.length;
}

}  // namespace mennick
