#include "JpegBreaks.h"

#include <algorithm>

namespace mennick {
namespace jpeg_breaks {
namespace {
// The most states remembered: bounds the memory of one search.
constexpr size_t kMaxKnown = 1u << 18;
// States are remembered once per sector of the source.
constexpr uint64_t kRememberEvery = 512;
// A decoding reads at most two bytes past where it stands.
constexpr uint64_t kReadAhead = 2;
}  // namespace
}  // namespace jpeg_breaks

void JpegBreaks::beginTry(uint64_t gapAt, uint64_t shift, uint64_t end) {
  gapAt_ = gapAt;
  shift_ = shift;
  end_ = end;
  sector_ = UINT64_MAX;
  passed_.clear();
  markers_.clear();
  decided_ = false;
}

JpegBreaks::Key JpegBreaks::keyOf(const ScanState& state) const {
  const uint32_t pending = state.bits & ((1u << state.bitCount) - 1);
  const uint32_t restart =
      plan_.restartInterval ? static_cast<uint32_t>(state.mcu % plan_.restartInterval) : 0;
  return {state.bytePos + shift_, static_cast<uint32_t>(state.bitCount) | pending << 4 |
                                      uint32_t(state.nextRestart) << 12 | restart << 16};
}

bool JpegBreaks::endsBroken(const ScanState& state, const Track& track, int64_t mcu) const {
  if (track.until > end_) return false;  // this try may read on where the track could not
  // the try's MCU numbers are the track's moved by this much; its last MCU
  // is the track's `last`
  const int64_t moved = static_cast<int64_t>(state.mcu) - mcu;
  const int64_t last = static_cast<int64_t>(plan_.mcus) - moved;
  if (track.brokeOff && track.knownTo < last) return true;  // it breaks off before the scan's end
  if (last > track.knownTo) return false;                   // its end lies past what is known
  // the scan is complete when a marker follows its last MCU (restart
  // markers make that test more than the track saw)
  return plan_.restartInterval == 0 &&
         !std::binary_search(track.markers.begin(), track.markers.end(), last);
}

void JpegBreaks::leadInto(const ScanState& state, const Place& place) {
  if (known_.size() + passed_.size() > jpeg_breaks::kMaxKnown) return;
  const int64_t moved = static_cast<int64_t>(state.mcu) - place.mcu;
  for (const auto& [key, mcu] : passed_) known_.try_emplace(key, Place{place.track, mcu - moved});
  std::vector<int64_t>& markers = tracks_[place.track].markers;
  for (int64_t mcu : markers_) markers.push_back(mcu - moved);
  std::sort(markers.begin(), markers.end());
  markers.erase(std::unique(markers.begin(), markers.end()), markers.end());
}

bool JpegBreaks::goesOn(const ScanState& state, bool atMarker) {
  // (the first MCU of a scan has no restart marker before it: not kept)
  if (state.bytePos < gapAt_ || state.mcu == 0) return true;
  if (atMarker) markers_.push_back(static_cast<int64_t>(state.mcu));
  const uint64_t sector = (state.bytePos + shift_) / jpeg_breaks::kRememberEvery;
  if (sector == sector_) return true;
  sector_ = sector;
  const Key key = keyOf(state);
  const auto known = known_.find(key);
  if (known != known_.end() && endsBroken(state, tracks_[known->second.track], known->second.mcu)) {
    decided_ = true;
    leadInto(state, known->second);
    return false;
  }
  passed_.push_back({key, static_cast<int64_t>(state.mcu)});
  return true;
}

void JpegBreaks::broke(const ScanState& state) {
  // a try ended by a track has led into it already; a break the end of the
  // readable bytes may have caused says nothing about a try that reads further
  const uint64_t until = state.bytePos + shift_ + jpeg_breaks::kReadAhead;
  if (decided_ || passed_.empty() || until > end_) return;
  if (known_.size() + passed_.size() > jpeg_breaks::kMaxKnown) return;
  const auto track = static_cast<uint32_t>(tracks_.size());
  const auto brokeAt = static_cast<int64_t>(state.mcu);
  tracks_.push_back({brokeAt, state.mcu < plan_.mcus, until, markers_});
  for (const auto& [key, mcu] : passed_) {
    auto [place, added] = known_.try_emplace(key, Place{track, mcu});
    const Track& kept = tracks_[place->second.track];
    if (!added && kept.knownTo - place->second.mcu < brokeAt - mcu) place->second = {track, mcu};
  }
}

}  // namespace mennick
