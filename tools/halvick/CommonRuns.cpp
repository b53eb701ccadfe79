/*
 * Finds the positions where every window holds the same byte, up to the shortest window's length,
 * and cuts each longest stretch of such positions into identifier-sized pieces through addPieces.
 */
#include "CommonRuns.h"

#include <algorithm>

namespace halvick {
namespace {

void addPieces(const std::span<const uint8_t>& first, size_t begin, size_t end,
               std::vector<Run>& runs) {
  // Cuts [begin, end) into 64-byte pieces starting at begin, so only the last piece can be
  // shorter, and it is dropped when it is below 2 bytes: a 129-byte run gives pieces of 64 and 64,
  // and its final byte is dropped.
  for (size_t at = begin; at < end; at += kMaxIdentifier) {
    const size_t length = std::min(kMaxIdentifier, end - at);
    if (length >= kMinIdentifier)
      runs.push_back({at, {first.begin() + at, first.begin() + at + length}});
  }
}

}  // namespace

std::vector<Run> CommonRuns(const std::vector<std::span<const uint8_t>>& windows) {
  std::vector<Run> runs;
  if (windows.empty()) return runs;
  size_t length = windows.front().size();
  for (const auto& w : windows) length = std::min(length, w.size());
  const auto& first = windows.front();
  size_t runStart = 0;
  bool inRun = false;
  // The loop takes one step past the last position, where common is false, so a run that reaches
  // the end is still closed and its pieces added.
  for (size_t i = 0; i <= length; ++i) {
    const bool common = i < length && std::all_of(windows.begin(), windows.end(),
                                                  [&](const auto& w) { return w[i] == first[i]; });
    if (common && !inRun) {
      runStart = i;
      inRun = true;
    } else if (!common && inRun) {
      addPieces(first, runStart, i, runs);
      inRun = false;
    }
  }
  return runs;
}

}  // namespace halvick
