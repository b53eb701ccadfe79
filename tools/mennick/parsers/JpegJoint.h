// Whether a picture split around other data runs on across a joint: the
// proof a gap search asks of a join that decodes to the scan's last MCU.
// Huffman-coded data falls into step soon after any wrong byte, so a
// decoding across a wrong joint (a few sectors of another picture's data
// kept at the end of the first piece, or the second piece taken from a
// sector too far on) reaches the scan's end at the right MCU count often
// enough to matter. What it cannot keep is the picture: the DC values are
// coded as differences, so the MCUs decoded from wrong bytes stand apart
// from the row above them, and every MCU past them is off by what those
// differences summed to. The test compares the first component's DC values
// of the MCU row that crosses the joint, and of the rows on both sides of
// it, with those of the row above; rows of the first piece that the search
// holds to be the picture's own (before its earliest possible joint), or
// rows well past the joint where the first piece has too few, tell how far
// a row of this picture may stand from the one above it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace mennick {

struct JointRows {
  // The DC value of the first component's last block, per MCU: the first
  // piece's up to the joint, the decoding across it from there on.
  std::vector<int32_t> dc;
  uint64_t joint = 0;    // the first MCU decoded across the joint
  uint64_t trusted = 0;  // the MCUs before this one are the picture's own
  uint64_t perRow = 0;   // MCUs across the picture
};

// How many MCUs past the joint JointFit looks at.
uint64_t JointRowsNeeded(uint64_t perRow);

// The fit of a joint where the picture's rows tell nothing (too few of
// them, or noise, whose rows stand from one another as far as any MCUs do):
// two joints that both decode then fit alike, and neither is taken.
constexpr double kUntoldFit = 1;

// The MCUs from the picture's start that are surely its own going by its
// rows (`dc` as JointRows has them, for the MCUs a decoding went through):
// up to the first stretch of a row's length that stands from the rows above
// it further than the rows before it do, or spreads far wider, where a
// decoding that ran on past
// the first piece's end into other data most likely left the picture; all
// of them where none does, or where the rows tell nothing. (A picture's own
// edge across its width stands apart too: this is no end, only the last MCU
// that is surely the picture's.)
uint64_t OwnMcus(const std::vector<int32_t>& dc, uint64_t perRow);

// Nothing where the row across the joint stands from the row above it
// further than the picture's own rows do; else how far the rows across and
// past the joint stand from those above them, in spreads of the picture's
// own rows (lower fits better).
std::optional<double> JointFit(const JointRows& rows);

}  // namespace mennick
