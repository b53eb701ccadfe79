// What the gap search for a split JPEG has learnt about the bytes past a
// gap. The decoding of a scan from the start of an MCU depends on nothing
// but the bits still pending, the restart count and the bytes that follow:
// two tries that reach the same state at the same place on the source
// decode alike from there on. Most tries run into the data of other files
// in the gap, where their decodings fall into a few common tracks; a try
// that joins a known track is decided by what that track met: the break
// that ends it, or, when the scan's last MCU comes first, whether a marker
// follows that MCU. States are remembered at the first MCU of each sector a
// try enters, so that tries on one track share them and the memory stays
// small however long the tracks are. A try that joins a known track leads
// into it: its states up to there join the track too, so that the tries
// from each sector further back through the same data (a search that walks
// back through a file's own later piece) each decode one step more, not
// the whole way again.
#pragma once

#include "JpegScan.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace mennick {

class JpegBreaks {
 public:
  explicit JpegBreaks(const ScanPlan& plan) : plan_(plan) {}

  // One try: the bytes past the gap begin at cursor position `gapAt`, and
  // lie `shift` bytes further on the source; the decoding may read up to
  // `end` on the source (`shift` taken modulo 2^64: a second piece that
  // lies before the first moves the bytes back).
  void beginTry(uint64_t gapAt, uint64_t shift, uint64_t end);
  // At the start of each MCU, with whether a marker follows there: false
  // when the try is known to end Broken (it is over).
  bool goesOn(const ScanState& state, bool atMarker);
  // The try ended Broken at `state`: its track is remembered, with its
  // reach kept for states other tracks reached less far from.
  void broke(const ScanState& state);

 private:
  struct Key {
    uint64_t at;      // on the source
    uint32_t packed;  // pending bits, their count, the restart count
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return k.at * 0x9E3779B97F4A7C15ull ^ k.packed; }
  };
  // A track counts its MCUs as the try that broke on it did; a try that led
  // into it later may have begun further back, at MCUs below 0.
  struct Track {
    // Known up to the start of this MCU: the one in which it broke off, or
    // the scan's end, where no marker followed.
    int64_t knownTo;
    bool brokeOff;
    uint64_t until;                // the bytes it read end before this offset on the source
    std::vector<int64_t> markers;  // MCUs at whose start a marker follows, ascending
  };
  struct Place {
    uint32_t track;
    int64_t mcu;  // the MCU that starts in that state
  };
  Key keyOf(const ScanState& state) const;
  // Whether a try at `state` on `track`, there at MCU `mcu`, ends Broken.
  bool endsBroken(const ScanState& state, const Track& track, int64_t mcu) const;
  // The try, at `state`, has joined the track at `place`: what it passed
  // on the way joins the track.
  void leadInto(const ScanState& state, const Place& place);

  const ScanPlan& plan_;
  std::unordered_map<Key, Place, KeyHash> known_;
  std::vector<Track> tracks_;
  // this try
  uint64_t gapAt_ = 0, shift_ = 0, end_ = 0;
  uint64_t sector_ = 0;  // of its last remembered state
  std::vector<std::pair<Key, int64_t>> passed_;
  std::vector<int64_t> markers_;
  bool decided_ = false;  // ended by a known track
};

}  // namespace mennick
