// Where the walks of long chains of records went (the chunks of an AVI's
// movie list or of a PNG, the elements of a Matroska segment, the boxes of
// an ISO media file, the local records of a ZIP, the frames of an MP3, the
// values of a TIFF's strip arrays, the pages of a database), kept for the
// run: the candidates of a crafted disk may each lead into one long chain,
// and each would walk all of it. A walk notes, at the first record past
// each 4 KiB of the source that read right (its checkpoints), how many
// records it read from there to its next checkpoint and what they told
// together (the walk's tally), and how its chain ended past its last one:
// its last record closed it, a record read wrong, or the walk stopped where
// its own end came (its container's end, its cursor's limit): the chain
// goes on there for a walk whose end lies further.
//
// What a chain's walk learns depends on where its records are, on the
// walk's key (how they are stored, a cursor's limit) and on where the walk
// must end; the checkpoints are kept by the key alone, so that a later walk
// with the same key, whatever its own end, that comes to a record a walk
// before read right takes what lies before its end at once: the chain's
// ending where that lies before it, else the place near its end from which
// it reads the last few records itself. Jumps along the checkpoints (each
// also to one further on, by a skew-binary rule) make that a few steps. So
// a chain is walked about once, whatever leads into it and wherever the
// containers of its heads end.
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

// A key for the walks that depend on nothing besides where they reach.
struct NoKey {
  bool operator==(const NoKey&) const = default;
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
// where it reaches and where it must end.
template <class Tally = NoTally, class Key = NoKey>
class WalkedChains {
  static constexpr uint64_t kStride = 4096;
  static constexpr size_t kMostCheckpoints = 1u << 20;

  // Records from one checkpoint to the next, and what they told.
  struct Stretch {
    uint64_t records = 0;
    Tally tally{};
    void add(const Stretch& later) {
      records += later.records;
      tally.add(later.tally);
    }
  };
  struct Checkpoint {
    uint64_t at = 0;
    Stretch stretch{};
  };

 public:
  // How a chain ended past the records a walk read right, on the source.
  enum class Closing {
    Closed,  // its last record closed it, ending at `at`
    Broke,   // the record at `at` read wrong (the last right one ends at `checkedTo`)
    Open,    // the walk's end came at `at`, a record's start: the chain may go on
  };
  struct Ending {
    Closing closing = Closing::Open;
    uint64_t at = 0, checkedTo = 0;
    Tally tally{};        // what the ending itself tells, past the records
    bool ranOut = false;  // the walk needed bytes past the source's end
  };

  // What a walk that comes to a record a walk before read right learns,
  // with the records from there on that read right, and their tally: the
  // chain's ending (`ends`), or where it goes on reading itself (`goOnAt`:
  // a record's start), where it may ask again (`askAgain`: it came past
  // where a walk before stopped, at its checkpoint `openAt`'s end) or not
  // (it ends within a few records).
  struct Known {
    bool ends = false;
    Ending ending;
    uint64_t goOnAt = 0;
    bool askAgain = false;
    uint64_t openAt = 0;
    uint64_t records = 0;
    Tally tally{};
  };

  // One walk of a chain whose walk depends on `key` and must end at `end`
  // (on the source), its chains kept under `name` for the run.
  class Walk {
   public:
    Walk(Source& source, std::string_view name, Key key, uint64_t end)
        : source_(source),
          chains_(source.learned<WalkedChains>(name)),
          key_(std::move(key)),
          end_(end),
          ranOutBefore_(source.takeRanOut()) {
      segments_.emplace_back();
    }
    ~Walk() {
      if (ranOutBefore_) source_.noteRanOut();
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // What walks before learned from the record at `at` on (nothing where
    // they did not read it right, or where this walk asks no more).
    std::optional<Known> known(uint64_t at) const {
      return asking_ ? chains_.known(key_, at, end_, source_) : std::nullopt;
    }
    // The walk takes what known(at) said: it ends so, or goes on from there.
    void take(uint64_t at, const Known& learned) {
      segments_.back().joins = at;
      if (learned.ends) {
        if (learned.ending.ranOut) source_.noteRanOut();
        return;
      }
      asking_ = learned.askAgain;
      // (past where a walk before stopped, its records carry that chain on)
      if (learned.askAgain) segments_.push_back({{}, 0, learned.openAt, learned.goOnAt});
    }
    // known(at) and take() for a walk on the cursor `c`: where anything is
    // known, the cursor is left where the walk goes on reading, or, where
    // the chain's ending is known, where it ended.
    std::optional<Known> follow(Cursor& c, uint64_t at) {
      std::optional<Known> learned = known(at);
      if (!learned) return learned;
      take(at, *learned);
      c.seek((learned->ends ? learned->ending.at : learned->goOnAt) - c.origin());
      return learned;
    }
    // The record at `at` read right, telling `record`.
    void passed(uint64_t at, const Tally& record = {}) {
      if (!asking_) return;  // (records past where it stopped asking are known already)
      std::vector<Checkpoint>& checkpoints = segments_.back().checkpoints;
      if (checkpoints.empty() || at / kStride != checkpoints.back().at / kStride)
        checkpoints.push_back({at});
      ++checkpoints.back().stretch.records;
      checkpoints.back().stretch.tally.add(record);
    }
    // How the chain ended past the records this walk read (where it took a
    // known ending, that one): kept at the walk's checkpoints, unless the
    // bound stopped the walk (its ending is then no chain's).
    void ended(Ending ending) {
      ending.ranOut |= source_.takeRanOut();
      if (ending.ranOut) source_.noteRanOut();
      if (source_.walks().walkBounded()) return;
      for (auto segment = segments_.rbegin(); segment != segments_.rend(); ++segment) {
        // the last segment ends as the walk did, unless it went on from a known record
        const bool endsAsTheWalk = segment == segments_.rbegin() && !segment->joins && asking_;
        if (segment->joins || endsAsTheWalk)
          chains_.keep(key_, segment->checkpoints, segment->joins,
                       endsAsTheWalk ? &ending : nullptr);
        if (segment->openAt)
          chains_.goOn(key_, segment->openAt, segment->from,
                       endsAsTheWalk && segment->checkpoints.empty() ? &ending : nullptr);
      }
    }

   private:
    struct Segment {
      std::vector<Checkpoint> checkpoints;
      uint64_t joins = 0;   // the known record it went on to, where it did
      uint64_t openAt = 0;  // the checkpoint past whose chain's open end it began (0: none)
      uint64_t from = 0;    // and where
    };
    Source& source_;
    WalkedChains& chains_;
    Key key_;
    uint64_t end_;
    bool ranOutBefore_;
    bool asking_ = true;
    std::vector<Segment> segments_;
  };

 private:
  struct Node {
    Key key;
    uint64_t next = 0;  // the next checkpoint (0: none; the chain ends as `ending` says)
    Stretch toNext;
    uint64_t jump = 0;  // a checkpoint further on (0: none), and the stretch to it
    Stretch toJump;
    uint64_t depth = 0;  // checkpoints up to the chain's last
    Ending ending;
  };

  const Node* node(const Key& key, uint64_t at) const {
    const auto found = nodes_.find(at);
    return found != nodes_.end() && found->second.key == key ? &found->second : nullptr;
  }

  // What a walk with `key` that must end at `end` learns at `at` (see
  // Known); each step along the checkpoints is the walk's work.
  std::optional<Known> known(const Key& key, uint64_t at, uint64_t end, Source& source) const {
    const Node* here = node(key, at);
    if (!here || at >= end) return std::nullopt;
    Known learned;
    Stretch passed;
    uint64_t cur = at;
    for (;;) {
      if (!source.walks().spend(1)) return std::nullopt;
      if (here->next) {
        const Node* onward = nullptr;
        if (here->jump < end && (onward = node(key, here->jump))) {
          passed.add(here->toJump);
          cur = here->jump;
        } else if (here->next < end && (onward = node(key, here->next))) {
          passed.add(here->toNext);
          cur = here->next;
        } else {
          break;  // its next checkpoint lies at or past the end: the walk reads on from here
        }
        here = onward;
        continue;
      }
      const Ending& ending = here->ending;
      const bool before = ending.closing == Closing::Closed ? ending.at <= end : ending.at < end;
      if (!before) break;
      passed.add(here->toNext);
      if (ending.closing == Closing::Open) {
        learned.goOnAt = ending.at;
        learned.askAgain = true;
        learned.openAt = cur;
      } else {
        learned.ends = true;
        learned.ending = ending;
        passed.tally.add(ending.tally);
      }
      learned.records = passed.records;
      learned.tally = passed.tally;
      return learned;
    }
    learned.goOnAt = cur;
    learned.records = passed.records;
    learned.tally = passed.tally;
    return learned;
  }

  // Keeps a walk's checkpoints, the last going on to the checkpoint `joins`
  // where it is given, else ending as `ending` says.
  void keep(const Key& key, const std::vector<Checkpoint>& checkpoints, uint64_t joins,
            const Ending* ending) {
    uint64_t next = joins;
    for (auto checkpoint = checkpoints.rbegin(); checkpoint != checkpoints.rend(); ++checkpoint) {
      if (nodes_.size() >= kMostCheckpoints) return;
      const auto [placed, fresh] = nodes_.try_emplace(checkpoint->at);
      if (fresh) {
        Node& added = placed->second;
        added.key = key;
        if (next ? !link(key, added, next, checkpoint->stretch) : !ending) {
          nodes_.erase(placed);
          return;
        }
        if (!next) added.toNext = checkpoint->stretch, added.ending = *ending;
      }
      next = checkpoint->at;
    }
  }

  // Sets `added`'s next checkpoint, and its jump past it; false where
  // `next` is no checkpoint of the key.
  bool link(const Key& key, Node& added, uint64_t next, const Stretch& toNext) {
    const Node* following = node(key, next);
    if (!following) return false;
    added.next = next;
    added.toNext = toNext;
    added.depth = following->depth + 1;
    added.jump = next;
    added.toJump = toNext;
    const Node* farther = following->jump ? node(key, following->jump) : nullptr;
    const Node* farthest = farther && farther->jump ? node(key, farther->jump) : nullptr;
    if (farther && farthest &&
        following->depth - farther->depth == farther->depth - farthest->depth) {
      added.jump = farther->jump;
      added.toJump = toNext;
      added.toJump.add(following->toJump);
      added.toJump.add(farther->toJump);
    }
    return true;
  }

  // The chain whose last checkpoint `last` ended open at `from` went on
  // there, as a walk took it on: to its checkpoint at `from`, or, where it
  // read none there, ending as `ending` says.
  void goOn(const Key& key, uint64_t last, uint64_t from, const Ending* ending) {
    const auto found = nodes_.find(last);
    if (found == nodes_.end() || !(found->second.key == key) || found->second.next ||
        found->second.ending.closing != Closing::Open || found->second.ending.at != from)
      return;
    Node& open = found->second;
    if (node(key, from)) {
      const Stretch toNext = open.toNext;
      link(key, open, from, toNext);
    } else if (ending && ending->closing != Closing::Open) {
      open.ending = *ending;
    }
  }

  std::unordered_map<uint64_t, Node> nodes_;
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
// it and adds what the record tells to `tally`. The records fill the chain
// when one ends at or past `end`. The cursor is left past the last record
// that read right. A walk that comes to a record that a walk before (of a
// chain kept under `name`) read right goes on as that one did, where
// `follows(tally)` says the records from there on (their tally) follow the
// ones this walk read as they followed before (a frame of the same kind as
// the frames before it).
//
// A record that broke over unreadable bytes (read as zeros) is a hole in
// the chain, not its end: `resync(at, hole)` (offsets from the cursor's
// start: the record's, and the first unreadable byte its check read) moves
// the cursor to where the chain goes on past the hole, by the format's own
// rule, and says whether it found that place.
template <class Tally = NoTally, class Step, class Follows, class Resync>
WalkedChain<Tally> WalkChain(Cursor& c, std::string_view name, uint64_t end, Step step,
                             Follows follows, Resync resync) {
  using Chains = WalkedChains<Tally, uint64_t>;
  const uint64_t origin = c.origin();
  end = std::min(end, c.limit());
  typename Chains::Walk walk(c.source(), name, origin + c.limit(), origin + end);
  WalkedChain<Tally> walked;
  typename Chains::Ending ending;
  for (;;) {
    const uint64_t at = c.pos();
    if (at >= end) {
      walked.whole = true;
      ending = {Chains::Closing::Open, origin + at, origin + at};
      break;
    }
    if (const auto known = walk.known(origin + at); known && follows(known->tally)) {
      walk.take(origin + at, *known);
      walked.records += known->records;
      walked.tally.add(known->tally);
      c.seek((known->ends ? known->ending.at : known->goOnAt) - origin);
      if (!known->ends) continue;
      walked.whole = known->ending.closing == Chains::Closing::Closed;
      walk.ended(known->ending);
      return walked;
    }
    Tally record{};
    c.beginReads();
    const ChainRecord read = step(record);
    if (read == ChainRecord::Broke) {
      const uint64_t hole = c.holeIn(at, c.readTo());
      if (hole != Cursor::kNoHole && resync(at, hole)) continue;
      c.seek(at);
      ending = {Chains::Closing::Broke, origin + at, origin + at};
      break;
    }
    ++walked.records;
    walked.tally.add(record);
    if (read == ChainRecord::Last && c.pos() >= end) {
      // a last record that ends at the end may be so because the end came
      // there (a table's last word, cut short): the chain may go on from its
      // start for a walk whose end lies further
      walked.whole = true;
      ending = {Chains::Closing::Open, origin + at, origin + at};
      break;
    }
    walk.passed(origin + at, record);
    if (read == ChainRecord::Last) {
      walked.whole = true;
      ending = {Chains::Closing::Closed, origin + c.pos(), origin + c.pos()};
      break;
    }
  }
  walk.ended(ending);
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
