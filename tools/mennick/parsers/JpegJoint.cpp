#include "JpegJoint.h"

#include <algorithm>
#include <tuple>

namespace mennick {
namespace jpeg_joint {
namespace {

// Rows of the picture's own that tell how far a row stands from the one
// above it: before the earliest joint, or well past the joint where the
// first piece holds too few.
constexpr uint64_t kOwnRows = 2;
// The most the middle difference of the row across the joint may stand
// from the picture's own: a few spreads of its rows, and a few steps where
// they hardly differ (drawings, flat colour).
constexpr int64_t kSpreadsOff = 2, kLeastOffset = 4;
// A picture's rows tell something of a joint where they stand from the
// rows above them less than half as far as its MCUs stand from one another
// (noise stands about as far), and less than a few times as far as each MCU
// from the one before it (DC values that wander, as random blocks' do,
// stand from the row above about as far as the square root of a row's
// MCUs times that).
constexpr int64_t kSpreadsApart = 2, kAcrossTimes = 4;
// A row of other data under the picture's own spreads this many times as
// far as its own rows, and a few steps.
constexpr int64_t kSpreadsWider = 3;
// One MCU counts at most this far apart in a joint's fit: a wrong joint
// shows in many MCUs, not in one far off.
constexpr int64_t kMostApart = 256;

// The differences from the row above of the MCUs [from, to) that have a
// row above them and a value.
std::vector<int64_t> fromAbove(const std::vector<int32_t>& dc, uint64_t perRow, uint64_t from,
                               uint64_t to) {
  std::vector<int64_t> out;
  from = std::max(from, perRow);
  to = std::min<uint64_t>(to, dc.size());
  for (uint64_t i = from; i < to; ++i) out.push_back(int64_t{dc[i]} - int64_t{dc[i - perRow]});
  return out;
}

int64_t median(std::vector<int64_t> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// How far `values` lie from their middle, as their middle distance.
int64_t spreadOf(const std::vector<int64_t>& values, int64_t middle) {
  std::vector<int64_t> distances;
  for (int64_t v : values) distances.push_back(std::abs(v - middle));
  return median(std::move(distances));
}

// How far the MCUs [from, to) of a picture's own rows stand from the rows
// above them: the middle difference and the middle distance from it.
struct RowMeasure {
  int64_t usual = 0, spread = 0;
  bool tells = false;  // the rows stand from one another far less than any MCUs do
};
RowMeasure measureRows(const std::vector<int32_t>& dc, uint64_t perRow, uint64_t from,
                       uint64_t to) {
  const std::vector<int64_t> own = fromAbove(dc, perRow, from, to);
  RowMeasure measure;
  measure.usual = median(own);
  measure.spread = spreadOf(own, measure.usual);
  const std::vector<int64_t> values(dc.begin() + static_cast<ptrdiff_t>(from - perRow),
                                    dc.begin() + static_cast<ptrdiff_t>(to));
  std::vector<int64_t> across;
  for (uint64_t i = from; i < to; ++i)
    if (i % perRow) across.push_back(int64_t{dc[i]} - int64_t{dc[i - 1]});
  measure.tells = kSpreadsApart * measure.spread < spreadOf(values, median(values)) &&
                  measure.spread < kAcrossTimes * (spreadOf(across, median(across)) + 1);
  return measure;
}

// Whether the middle difference of `row` stands from the rows measured further than their own.
bool standsApart(const std::vector<int64_t>& row, const RowMeasure& measure) {
  return std::abs(median(row) - measure.usual) >
         std::max(kLeastOffset, kSpreadsOff * measure.spread);
}

// Whether the differences of `row` spread further than the rows measured
// do, many times over: a row of another picture under one of this picture
// differs from it as the two pictures do, whatever their middle difference.
bool spreadsApart(const std::vector<int64_t>& row, const RowMeasure& measure) {
  return spreadOf(row, median(row)) > kSpreadsWider * measure.spread + kLeastOffset;
}

}  // namespace
}  // namespace jpeg_joint

uint64_t OwnMcus(const std::vector<int32_t>& dc, uint64_t perRow) {
  using namespace jpeg_joint;
  const uint64_t w = perRow;
  if (w == 0) return dc.size();
  // stretches a quarter of a row apart, each after the picture's own rows
  const uint64_t step = std::max<uint64_t>(w / 4, 1);
  for (uint64_t at = (kOwnRows + 1) * w; at + w <= dc.size(); at += step) {
    const RowMeasure measure = measureRows(dc, w, at - kOwnRows * w, at);
    const std::vector<int64_t> row = fromAbove(dc, w, at, at + w);
    if (measure.tells && (standsApart(row, measure) || spreadsApart(row, measure))) return at;
  }
  return dc.size();
}

uint64_t JointRowsNeeded(uint64_t perRow) {
  return (2 + jpeg_joint::kOwnRows) * perRow + 1;
}

std::optional<double> JointFit(const JointRows& rows) {
  using namespace jpeg_joint;
  const uint64_t w = rows.perRow;
  if (w == 0) return kUntoldFit;
  // the picture's own rows: before the earliest joint, else past this one
  auto ownRows = [&](uint64_t from, uint64_t to) {
    return std::pair{std::max(from, w), std::min<uint64_t>(to, rows.dc.size())};
  };
  auto [from, to] = ownRows(rows.trusted > kOwnRows * w ? rows.trusted - kOwnRows * w : 0,
                            rows.trusted);
  if (to < from + w / 2) std::tie(from, to) = ownRows(rows.joint + 2 * w, rows.joint + 4 * w);
  if (to < from + w / 2) return kUntoldFit;
  const RowMeasure measure = measureRows(rows.dc, w, from, to);
  if (!measure.tells) return kUntoldFit;
  const std::vector<int64_t> crossing = fromAbove(rows.dc, w, rows.joint, rows.joint + w);
  if (standsApart(crossing, measure)) return std::nullopt;
  std::vector<int64_t> around = fromAbove(rows.dc, w, rows.joint + w, rows.joint + 2 * w);
  around.insert(around.end(), crossing.begin(), crossing.end());
  double apart = 0;
  for (int64_t d : around)
    apart += static_cast<double>(std::min(std::abs(d - measure.usual), kMostApart));
  return apart / static_cast<double>(std::max<size_t>(around.size(), 1)) /
         static_cast<double>(measure.spread + 1);
}

}  // namespace mennick
