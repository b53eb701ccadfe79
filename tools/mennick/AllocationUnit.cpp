#include "AllocationUnit.h"

#include <algorithm>
#include <numeric>

namespace mennick {
namespace allocation_unit {
namespace {
constexpr uint64_t kLeastUnit = 512, kMostUnit = 64 * 1024;
// Files whose starts must agree on a grid before a search keeps to it: with
// 4 KiB clusters, eight files lie 8 KiB apart by chance once in 128 volumes.
constexpr uint64_t kFilesForGrid = 8;
}  // namespace
}  // namespace allocation_unit

uint64_t Grid::atOrBelow(uint64_t at) const {
  if (at < origin) return UINT64_MAX;
  return at - (at - origin) % unit;
}

void AllocationUnit::note(uint64_t start) {
  ++files_;
  if (first_ == UINT64_MAX)
    first_ = start;
  else
    distances_ = std::gcd(distances_, start > first_ ? start - first_ : first_ - start);
}

uint64_t AllocationUnit::unit() const {
  if (!distances_) return allocation_unit::kLeastUnit;
  return std::clamp<uint64_t>(distances_ & (~distances_ + 1), allocation_unit::kLeastUnit,
                              allocation_unit::kMostUnit);
}

Grid AllocationUnit::grid() const {
  if (files_ < allocation_unit::kFilesForGrid ||
      (distances_ & (~distances_ + 1)) < allocation_unit::kLeastUnit)
    return {};
  return {first_ % unit(), unit()};
}

}  // namespace mennick
