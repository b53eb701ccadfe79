// Reading a source for one run: a large sequential window for the candidate
// search, with the tail of one window carried into the next so that nothing
// that straddles two reads is missed, and random reads for the structure
// parsers, served from the window when they fall inside it. Memory stays at
// one window whatever the source's size.
//
// A sector that cannot be read is zeros, and the scan goes on past it; the
// device's map of unreadable stretches keeps it for every reader of the run
// (see Device), which counts its block once. A source that fails as a
// whole, or ends before the size it had when the run began (a device
// pulled, an image cut short), is fatal. A structure walk reads unreadable
// sectors as zeros too, wherever it reads them, and where it went past one
// is noted: a file whose walk broke there is kept up to the end of that
// stretch.
#pragma once

#include "Device.h"
#include "ForwardSearch.h"
#include "SliceWorkers.h"
#include "WalkAccounts.h"

#include <cstdint>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mennick {

class PassedStretch;

class Source {
 public:
  Source(Device& device, size_t windowBytes);

  uint64_t size() const { return device_.size(); }
  Device& device() { return device_; }

  // How window() shares a window out among threads: the window from pos on
  // is cut into Slices(available, leastSlice, workers.slices()). Where the
  // device reads on several threads at once, the bytes of each slice that
  // the window did not hold yet are read on one of the threads, and
  // onSlice(slice, window, from, to) is then called on the same thread, the
  // slice's bytes still in its cache. A slice whose read met sectors that
  // cannot be read, or fell short, is handed on on the calling thread once
  // the others are done, in order, as a window read on one thread is (bad
  // a source gone or cut).
  struct SlicedRead {
    SliceWorkers& workers;
    size_t leastSlice;
    std::function<void(size_t slice, const uint8_t* window, size_t from, size_t to)> onSlice;
  };

  // The window from pos on, at least `need` bytes of it unless the source
  // ends sooner; `available` tells how many bytes follow pos in it. A window
  // read afresh ends at `until` (or at pos + need, where that lies further):
  // a short run reads no more than it tests. With `sliced`, its slices are
  // read and handed on as SlicedRead says.
  // Returns nullptr when the source has failed as a whole (see fatal()).
  const uint8_t* window(uint64_t pos, size_t need, uint64_t until, size_t& available,
                        const SlicedRead* sliced = nullptr);

  // Copies up to n bytes at offset for a structure walk; a sector that
  // cannot be read becomes zeros, and where the bytes hold one that is
  // noted (takeUnreadableMet). Short only at the end of the source (or
  // where the source failed as a whole), or where the bound stops the walk
  // going on (see walks()).
  size_t read(uint64_t offset, void* out, size_t n);
  // The same for a search the walks share (ForwardSearch), which charges
  // the walk going on for its work itself.
  size_t readToSearch(uint64_t offset, void* out, size_t n);
  // The same for a cursor's read ahead of its walk, which notes the
  // unreadable sectors its walk reaches itself.
  size_t readAhead(uint64_t offset, void* out, size_t n);
  // Copies up to n bytes at offset for a file written out: every sector that
  // cannot be read becomes zeros, its bytes added to `unreadable`, and the
  // bytes after it are read on. Short only at the end of the source (or
  // where the source failed as a whole).
  size_t copyOut(uint64_t offset, uint8_t* out, size_t n, uint64_t& unreadable);
  // The bytes from offset on that the window holds, at least n of them,
  // without a copy (`available` tells how many); nullptr where it holds
  // fewer. They stay as they are while windowMoves() stays the same.
  const uint8_t* held(uint64_t offset, size_t n, size_t& available) const;
  uint64_t windowMoves() const { return windowMoves_; }

  // What the structure walks read here, format by format, and the bound on
  // it: the engine names the walk of each candidate, the cursors and read()
  // charge their reads to it.
  WalkAccounts& walks() { return *walks_; }
  // Charges the walks to `accounts` instead (those of the runs over one
  // source, in device offsets), which outlive this source.
  void shareWalks(WalkAccounts& accounts) { walks_ = &accounts; }

  // The run's search for `needle`, made on first use.
  ForwardSearch& search(std::string_view needle);
  // The stretch of text the text formats found last: [start, end), end at
  // the first byte that is not text.
  struct TextRun {
    uint64_t start = 0, end = 0;
  };
  TextRun& lastTextRun() { return lastTextRun_; }

  // What a structure walk learned about the bytes it read that serves the
  // later candidates inside them (where a chain of records broke, a text's
  // last closing mark), kept for the run under the name of what keeps it:
  // without it, a disk of heads without ends is walked once per head.
  template <class Learned>
  Learned& learned(std::string_view name) {
    for (const auto& [key, value] : learned_)
      if (key == name) return *static_cast<Learned*>(value.get());
    return *static_cast<Learned*>(
        learned_.emplace_back(std::string(name), std::make_shared<Learned>()).second.get());
  }

  // The first byte in [from, to) of a sector read as zeros; kNoSector
  // where none is.
  static constexpr uint64_t kNoSector = UINT64_MAX;
  uint64_t firstUnreadable(uint64_t from, uint64_t to) const;
  // Where the stretch of unreadable sectors that holds byte `at` ends, up to
  // `limit` (its sectors not read yet are read, as zeros, in chunks).
  uint64_t unreadableEnd(uint64_t at, uint64_t limit = kNoSector);
  // A structure walk whose read up to `readTo` went past an unreadable byte
  // at `at` notes it. What walks met since the last take: the first such
  // byte (kNoSector: none), and how far their reads went once past one
  // (a walk whose end lies on unreadable bytes it read had nothing to tell
  // its end by).
  struct UnreadableMet {
    uint64_t first = kNoSector;
    uint64_t readTo = 0;
  };
  void noteUnreadableMet(uint64_t at, uint64_t readTo) {
    unreadableMet_.first = std::min(unreadableMet_.first, at);
    unreadableMet_.readTo = std::max(unreadableMet_.readTo, readTo);
  }
  // The same for a walk through [from, to): notes its first byte read as zero, if any.
  void noteUnreadableMetIn(uint64_t from, uint64_t to);
  UnreadableMet takeUnreadableMet() { return std::exchange(unreadableMet_, {}); }

  // A structure parser that needed bytes past the end of the source notes
  // it: in write mode the file may go on in the next free range.
  void noteRanOut() { ranOut_ = true; }
  bool takeRanOut() { return std::exchange(ranOut_, false); }

  // Where ranges of the device were put together, on the source (a view of
  // free ranges joined in order): a file that ran off one range and goes on
  // after other data most likely ends its first piece there.
  void setJoints(std::vector<uint64_t> joints) { joints_ = std::move(joints); }
  const std::vector<uint64_t>& joints() const { return joints_; }

  // Whether the source ends where its device does: a file that runs off its
  // end goes on in no later range, though its rest may lie before it.
  void setEndsDevice(bool ends) { endsDevice_ = ends; }
  bool endsDevice() const { return endsDevice_; }

  // What the write runs over the source have scanned so far, and the files
  // they found there (nullptr: no piece is taken from what was passed).
  void setPassed(PassedStretch* passed) { passed_ = passed; }
  PassedStretch* passed() const { return passed_; }

  // The reason a source that has gone gives.
  static constexpr const char* kGoneReason = "the device is no longer there";

  bool fatal() const { return !fatalReason_.empty(); }
  // The source failed because it is no longer there (see Device::readAt).
  bool gone() const { return gone_; }
  const std::string& fatalReason() const { return fatalReason_; }

 private:
  // Reads n bytes at offset into out, sectors that cannot be read as zeros;
  // returns how many were placed (fewer where the source failed as a whole).
  size_t fill(uint64_t offset, uint8_t* out, size_t n);
  // Fills [held, length) of the window's `bytes` (from `pos` on) in slices,
  // as SlicedRead says; false when the source failed as a whole.
  bool fillSliced(uint64_t pos, uint8_t* bytes, size_t held, size_t length,
                  const SlicedRead& sliced);
  // Takes what a read of n bytes at offset gave: a source gone or ended
  // short fails as a whole.
  void take(uint64_t offset, size_t n, const tovrin::SectorRead& read);
  // The source has gone: it fails as a whole.
  void noteGone();

  Device& device_;
  // not zeroed: a run over a short free range touches only the pages it reads into
  std::unique_ptr<uint8_t[]> buffer_;
  size_t bufferSize_;
  uint64_t windowStart_ = 0;
  size_t windowLength_ = 0;
  uint64_t windowMoves_ = 0;
  UnreadableMet unreadableMet_;
  std::string fatalReason_;
  bool gone_ = false;
  std::vector<std::unique_ptr<ForwardSearch>> searches_;
  TextRun lastTextRun_;
  std::vector<std::pair<std::string, std::shared_ptr<void>>> learned_;
  bool ranOut_ = false;
  std::vector<tovrin::SectorRead> sliceReads_;  // per slice of a sliced read: what its read gave
  std::vector<uint64_t> joints_;                // ascending
  bool endsDevice_ = false;
  PassedStretch* passed_ = nullptr;
  WalkAccounts ownWalks_;
  WalkAccounts* walks_ = &ownWalks_;
};

}  // namespace mennick
