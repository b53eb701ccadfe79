#include "GapSearch.h"

#include "../CachedDevice.h"
#include "../DeviceViews.h"
#include "../Source.h"

#include <vector>

namespace mennick {
namespace {
constexpr uint64_t kGapStep = 512;  // pieces begin and end on sector boundaries
constexpr size_t kGapWindow = 64 * 1024;
}  // namespace

Found SearchGap(Source& source, const GapSearch& search, const GapLengthFits& lengthFits,
                const GapJoinTry& tryJoin, Gap& gap) {
  std::vector<uint64_t> ends;  // where the first piece may end, in the order tried
  for (uint64_t at = search.highest / kGapStep * kGapStep; at > search.lowest && at > search.start;
       at -= kGapStep)
    ends.push_back(at);
  const std::vector<uint64_t>& joints = source.joints();
  for (auto joint = joints.rbegin(); joint != joints.rend(); ++joint)
    if (*joint % kGapStep == 0 && *joint > search.start && *joint <= search.lowest)
      ends.push_back(*joint);
  if (ends.empty()) return {};
  std::vector<Range> pieces(2);
  CachedDevice cached(source.device());  // the tries read the same stretches over and over
  JoinedDevice joinedDevice(cached, pieces);
  uint64_t tries = 0;
  // (ends.back() is the lowest end)
  for (uint64_t length = kGapStep; length <= search.maxGap && ends.back() + length < source.size();
       length += kGapStep) {
    if (!lengthFits(length)) continue;
    for (uint64_t at : ends) {
      if (at + length >= source.size()) continue;
      if (++tries > search.maxTries) return {};
      pieces[0] = {search.start, at - search.start};
      pieces[1] = {at + length, source.size() - at - length};
      Source joined(joinedDevice, kGapWindow, kGapStep, nullptr);
      const std::optional<Found> found = tryJoin(joined, at, length);
      if (!found) return {};
      if (!found->length) continue;
      gap.at = at;
      gap.length = length;
      return *found;
    }
  }
  return {};
}

void SetLaterGap(uint64_t start, const Gap& later, Gap& gap) {
  gap.laterAt = start + later.at + gap.length;
  gap.laterLength = later.length;
}

}  // namespace mennick
