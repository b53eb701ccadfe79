// The broken-walk half of AroundRecovered: the files whose walk broke, or
// took them whole unchecked, walked again with the files found since left
// out.
#include "AroundRecovered.h"

#include "JoinedRanges.h"

#include <algorithm>

namespace mennick {
namespace around_recovered_walks {
namespace {

constexpr size_t kMostBroken = 16;              // candidates kept for walking again
constexpr int kMostWalks = 16;                  // walks of one candidate
constexpr uint64_t kBrokenReach = 32ull << 20;  // how far past its start a candidate's rest may lie

}  // namespace
}  // namespace around_recovered_walks

bool AroundRecovered::walkedAgain(const FoundFile& file) {
  if (!file.format) return false;
  // a walk that places parts, in one piece as found: where it stopped
  // short, or stopped where the bytes past it are no part of it (its next
  // part may lie past a file found there)
  if (file.format->placesParts) return file.split.empty() && (file.cutShort || file.verified);
  return !file.verified && !file.cutShort && !file.lengthInHeader && file.format->gapCarver;
}

void AroundRecovered::broke(uint64_t pos, const Format& family) {
  if (broken_.size() >= around_recovered_walks::kMostBroken) broken_.erase(broken_.begin());
  broken_.push_back(
      {pos, family, pos + std::min(family.maxSize, around_recovered_walks::kBrokenReach)});
}

std::optional<FoundFile> AroundRecovered::walkAgain(Source& source, const Catalog& catalog,
                                                    Broken& broken, SplitBudget& splits) {
  const SplitBudget::Timed timed(splits);
  ++broken.walks;
  std::vector<Range> pieces = piecesPast(files_, broken.start, broken.reach - broken.start);
  if (pieces.size() < 2) return {};
  const uint64_t maxLength = std::min(broken.family.maxSize, JoinedRanges(pieces).size());
  const Found again = walkOver(source, broken.family, pieces, maxLength, splits, &broken.readTo);
  // (a file its search joined where it could not tell is written again
  // where its walk takes it whole without the files found in its span, and
  // so is one whose walk places its parts)
  if ((!again.verified && !broken.joinedUntold && !broken.family.placesParts) ||
      again.cutShort || again.length <= pieces.front().length)
    return {};
  FoundFile joined{broken.start, again.length, catalog.find(again.format), again.verified,
                   JoinedRanges(pieces).devicePieces(Range{0, again.length})};
  joined.held = joined.repieced = broken.written;  // written again over what was written of it
  return joined;
}

void AroundRecovered::decideBroken(Source& source, const Catalog& catalog, uint64_t pos,
                                   bool runEnds, SplitBudget& splits,
                                   std::vector<FoundFile>& decided) {
  for (auto broken = broken_.begin(); broken != broken_.end();) {
    std::optional<FoundFile> joined;
    if (worthWalking(*broken, runEnds) && broken->walks < around_recovered_walks::kMostWalks &&
        splits.left(broken->start)) {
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
}

size_t AroundRecovered::foundInRead(const Broken& broken) const {
  const auto from = std::upper_bound(files_.begin(), files_.end(), Range{broken.start, 0}, byStart);
  const Range to{std::min(broken.reach, broken.readTo), 0};
  return static_cast<size_t>(std::lower_bound(from, files_.end(), to, byStart) - from);
}

bool AroundRecovered::worthWalking(const Broken& broken, bool rangeEnds) const {
  if (foundInRead(broken) > broken.foundSeen || !broken.rangesSeen) return true;
  // a range scanned past those its last walk read to the end of
  return rangeEnds && ranges_.size() > broken.rangesSeen &&
         broken.readTo >= ranges_[broken.rangesSeen - 1].end();
}

}  // namespace mennick
