// What the structure walks of each format read on one source, against the
// bytes the scan has passed: the bound that keeps every walk linear, whatever
// its parser does.
//
// Each candidate's walk is its format's (a parser that walks a file inside
// its own walks it for its own format). Every byte a walk reads, through a
// cursor or a read of the source, is charged to it, as one of:
// - fresh, where no walk of its format read the byte before: at most the
//   source once per format;
// - again over itself, where the walk read the byte before (a walk that
//   looks at its header twice, or sums the bytes it walked): free up to
//   kAgainPerScanned times its fresh bytes, so that a file walked anywhere,
//   however often its walk reads its own bytes, costs nothing more;
// - again, where an earlier walk of its format read it (a head whose walk
//   runs into the chain another one walked), or over itself past that.
//   These bytes, and work a walk does besides reading (a decoder's output
//   far beyond its input, a search's steps over what others found), count
//   against its format's share: kAgainPerScanned times the bytes scanned so
//   far, and kAgainFloor. Past it, a walk may not read bytes other walks
//   read, nor its own again past what is free, nor begin such work: at the
//   first it would, it stops, bounded; the engine then takes what it found
//   as cut, or nothing.
// A format's walks so read at most the source kAgainPerScanned + 1 times
// and the share: linear in the bytes scanned on any disk.
#pragma once

#include "CoveredSpans.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mennick {

class WalkAccounts {
 public:
  static constexpr uint64_t kAgainPerScanned = 16;
  static constexpr uint64_t kAgainFloor = 16ull << 20;
  // The least stretch a read is granted at once.
  static constexpr uint64_t kGrant = 64 * 1024;
  // The grant where no walk goes on: anything.
  static constexpr uint64_t kUnbounded = UINT64_MAX;

  struct Account {
    uint64_t walks = 0, bounded = 0;  // walks, and those the bound stopped
    uint64_t read = 0;                // bytes, with each second look at them
    uint64_t again = 0;               // of them, against the share (and work besides)
    uint64_t againOverItself = 0;     // of them, again over their own walk and free
    CoveredSpans covered;
  };

  // The walk of one candidate of `format`, while it lives. Inside another
  // walk it is that walk's part, and changes nothing.
  class Walk {
   public:
    Walk(WalkAccounts& accounts, std::string_view format);
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    // Whether the bound stopped it (of the outermost walk).
    bool bounded() const { return accounts_.walk_.bounded; }
    // How far on the source it looked (of the outermost walk): the end of
    // the furthest bytes it read or searched through.
    uint64_t reach() const { return accounts_.walk_.reach; }

   private:
    WalkAccounts& accounts_;
    bool outermost_;
  };

  // Whether the walk going on has been stopped by the bound: what it
  // learned is no walk's to keep.
  bool walkBounded() const { return current_ && walk_.bounded; }

  // The scan has passed `bytes` more.
  void addScanned(uint64_t bytes) { scanned_ += bytes; }
  uint64_t scanned() const { return scanned_; }
  // The share: the most each format's walks may read again.
  uint64_t bound() const { return kAgainPerScanned * scanned_ + kAgainFloor; }

  // A stretch granted to a read of the walk going on.
  struct Grant {
    uint64_t end = 0;      // on the source; 0: refused (the walk is then bounded)
    uint64_t rereads = 0;  // how many second looks in it it may take before asking again
  };
  // The stretch from `at` on that the walk going on may read, at least
  // [at, at + n) (kUnbounded where no walk goes on).
  Grant grant(uint64_t at, uint64_t n);
  // How many of the `n` bytes from `at` on the walk going on may read: all,
  // or those before the first it may not (none: it is then bounded).
  uint64_t readable(uint64_t at, uint64_t n);
  // The walk going on was charged `charged` for its reads in [from, to)
  // (each byte it was shown, and one for each second look).
  void charge(uint64_t from, uint64_t to, uint64_t charged);
  // The walk going on does work worth `bytes` besides reading; false where
  // its format has read its share again (it is then bounded).
  bool spend(uint64_t bytes);
  // The walk going on looked through the bytes up to `to` (a search the
  // walks share read them, perhaps for another walk).
  void looked(uint64_t to);

  const std::map<std::string, Account, std::less<>>& accounts() const { return accounts_; }
  // The account as lines, one for each format walked: "walks <format>
  // <walks> <bounded> <read> <again> <again over itself> <share>", after
  // one "walks scanned <bytes>".
  std::vector<std::string> lines() const;

 private:
  // What the walk going on has read.
  struct WalkState {
    bool bounded = false;
    uint64_t reach = 0, fresh = 0, againOverItself = 0;
    CoveredSpans covered;
  };
  // Whether the format of the walk going on has read its share again.
  bool overShare() const { return current_->again > bound(); }
  // How many more bytes the walk going on may read again over itself free.
  uint64_t freeAgainLeft() const;
  // The bytes of [from, to) that other walks read before, and that this one did.
  uint64_t coveredByOthers(uint64_t from, uint64_t to) const;
  // Whether the walk going on may not read [at, at + n).
  bool refused(uint64_t at, uint64_t n) const;
  // Whether it may; where not it is bounded.
  bool mayRead(uint64_t at, uint64_t n);

  uint64_t scanned_ = 0;
  std::map<std::string, Account, std::less<>> accounts_;
  Account* current_ = nullptr;  // of the walk going on
  WalkState walk_;
};

}  // namespace mennick
