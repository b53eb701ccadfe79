// Where the walks of long chains of records went (the chunks of an AVI's
// movie list or of a PNG, the elements of a Matroska segment, the boxes of
// an ISO media file, the local records of a ZIP, the frames of an MP3, the
// values of a TIFF's strip arrays), kept for the run: the candidates of a
// crafted disk may each lead into one long chain, and each would walk all
// of it. A walk notes, at the first record past each 4 KiB of the source
// that read right (its checkpoints), how the chain ended, how many records
// it read from there on and what they told together (the walk's tally); a
// later walk of a chain with the same end that comes to one of those
// records goes on over the same records to the same ending, and takes it
// at once. So a chain is walked about once, whatever leads into it.
#pragma once

#include "../Cursor.h"
#include "../Source.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mennick {

// A tally of records that tell nothing but their count.
struct NoTally {
  void add(const NoTally&) {}
};

// A tally of what the first record of a stretch tells (the kind of frame
// it is), where the records of a chain must follow the ones before them.
template <class Record>
struct FirstRecord {
  Record record{};
  bool set = false;
  void add(const FirstRecord& later) {
    if (!set) *this = later;
  }
};

// `Tally`: what records tell together, put together by `add(later)` in
// the order of the chain; `Key`: what a chain's walk depends on besides
// where it reaches (the end of its container, on the source).
template <class Tally = NoTally, class Key = uint64_t>
class WalkedChains {
 public:
  // How a chain ended, on the source: it filled its container (`whole`),
  // or its walk broke at `brokeAt`, past the last record that read right,
  // which ends at `checkedTo`. Where a walk comes to a known record: how
  // many records from there on read right, and their tally; whether the
  // walk needed bytes past the source's end.
  struct Ending {
    bool whole = false;
    uint64_t brokeAt = 0, checkedTo = 0;
    uint64_t records = 0;
    Tally tally{};
    bool ranOut = false;
  };

  // One walk of a chain whose walk depends on `key`, its chains kept under
  // `name` for the run.
  class Walk {
   public:
    Walk(Source& source, std::string_view name, Key key)
        : source_(source),
          chains_(source.learned<WalkedChains>(name)),
          key_(std::move(key)),
          ranOutBefore_(source.takeRanOut()) {}
    ~Walk() {
      if (ranOutBefore_) source_.noteRanOut();
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // How the chain ends, where a walk before read the record at `at` right.
    // (A walk that takes it needs the bytes past the source's end where
    // that one did.)
    std::optional<Ending> known(uint64_t at) const {
      const auto kept = chains_.kept_.find(at);
      if (kept == chains_.kept_.end() || !(kept->second.first == key_)) return std::nullopt;
      if (kept->second.second.ranOut) source_.noteRanOut();
      return kept->second.second;
    }
    // The record at `at` read right, telling `record`.
    void passed(uint64_t at, const Tally& record = {}) {
      if (checkpoints_.empty() || at / kStride != checkpoints_.back().at / kStride)
        checkpoints_.push_back({at});
      ++checkpoints_.back().records;
      checkpoints_.back().tally.add(record);
    }
    // How the chain ended past the records this walk read (with the records
    // and tally of a known ending it took): kept at this walk's checkpoints.
    void ended(Ending ending) {
      const bool ranOut = source_.takeRanOut();
      ending.ranOut |= ranOut;
      if (ending.ranOut) source_.noteRanOut();
      for (auto checkpoint = checkpoints_.rbegin(); checkpoint != checkpoints_.rend();
           ++checkpoint) {
        Tally tally = checkpoint->tally;
        tally.add(ending.tally);
        ending.tally = tally;
        ending.records += checkpoint->records;
        if (chains_.kept_.size() < kMostCheckpoints) chains_.kept_[checkpoint->at] = {key_, ending};
      }
    }

   private:
    struct Checkpoint {
      uint64_t at = 0;
      uint64_t records = 0;  // from it to the next checkpoint
      Tally tally{};
    };
    Source& source_;
    WalkedChains& chains_;
    Key key_;
    bool ranOutBefore_;
    std::vector<Checkpoint> checkpoints_;
  };

 private:
  static constexpr uint64_t kStride = 4096;
  static constexpr size_t kMostCheckpoints = 1u << 20;
  std::unordered_map<uint64_t, std::pair<Key, Ending>> kept_;  // the key, the ending
};

// How a record of a chain read: right, with more to come; right, and the
// chain's last; wrong (the chain broke at it).
enum class ChainRecord { Next, Last, Broke };

// A chain walked by WalkChain.
template <class Tally>
struct WalkedChain {
  bool whole = false;    // its last record closed it, or its records filled it
  uint64_t records = 0;  // that read right
  Tally tally{};         // what they told together
};

// Walks the records of a chain from the cursor up to `end` (from the
// cursor's start): `step(tally)` reads the record at the cursor, moves past
// it and adds what the record tells to `tally`. The cursor is left past the
// last record that read right. A walk that comes to a record that a walk
// before (of a chain kept under `name` with the same end) read right goes
// on as that one did, at once, where `follows(tally)` says the records
// from there on (their tally) follow the ones this walk read as they
// followed before (a frame of the same kind as the frames before it).
//
// A record that broke over unreadable bytes (read as zeros) is a hole in
// the chain, not its end: `resync(at, hole)` (offsets from the cursor's
// start: the record's, and the first unreadable byte its check read) moves
// the cursor to where the chain goes on past the hole, by the format's own
// rule, and says whether it found that place.
template <class Tally = NoTally, class Step, class Follows, class Resync>
WalkedChain<Tally> WalkChain(Cursor& c, std::string_view name, uint64_t end, Step step,
                             Follows follows, Resync resync) {
  const uint64_t origin = c.origin();
  typename WalkedChains<Tally>::Walk walk(c.source(), name, origin + std::min(end, c.limit()));
  WalkedChain<Tally> walked;
  for (;;) {
    const uint64_t at = c.pos();
    if (at >= end) {
      walked.whole = true;
      break;
    }
    if (const auto known = walk.known(origin + at); known && follows(known->tally)) {
      c.seek(known->brokeAt - origin);
      walked.whole = known->whole;
      walked.records += known->records;
      walked.tally.add(known->tally);
      walk.ended(*known);
      return walked;
    }
    Tally record{};
    c.beginReads();
    const ChainRecord read = step(record);
    if (read == ChainRecord::Broke) {
      const uint64_t hole = c.holeIn(at, c.readTo());
      if (hole != Cursor::kNoHole && resync(at, hole)) continue;
      c.seek(at);
      break;
    }
    walk.passed(origin + at, record);
    ++walked.records;
    walked.tally.add(record);
    if (read == ChainRecord::Last) {
      walked.whole = true;
      break;
    }
  }
  walk.ended({walked.whole, origin + c.pos(), origin + c.pos()});
  return walked;
}

// A chain whose walk cannot find its place again past a hole.
template <class Tally = NoTally, class Step, class Follows>
WalkedChain<Tally> WalkChain(Cursor& c, std::string_view name, uint64_t end, Step step,
                             Follows follows) {
  return WalkChain<Tally>(c, name, end, step, follows, [](uint64_t, uint64_t) { return false; });
}

// A chain whose records follow one another whatever came before them.
template <class Tally = NoTally, class Step>
WalkedChain<Tally> WalkChain(Cursor& c, std::string_view name, uint64_t end, Step step) {
  return WalkChain<Tally>(c, name, end, step, [](const Tally&) { return true; });
}

}  // namespace mennick
