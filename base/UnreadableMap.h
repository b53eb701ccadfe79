// The stretches of one source that could not be read, kept for every reader
// of it through a run: a sector found unreadable once is zeros to every
// later read, which does not ask the disk for it again. Byte intervals,
// joined where they meet, with no cap on their number. Safe to use on
// several threads at once.
#pragma once

#include "base/ByteStretch.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace tovrin {

class UnreadableMap {
 public:
  // blockSize: the unit in which bad blocks are counted. onNewBlock is
  // called with the running count each time a block gets its first
  // unreadable byte; the calls come one at a time, in order.
  explicit UnreadableMap(uint64_t blockSize = 512,
                         std::function<void(uint64_t)> onNewBlock = nullptr);
  UnreadableMap(const UnreadableMap&) = delete;
  UnreadableMap& operator=(const UnreadableMap&) = delete;

  void add(const ByteStretch& stretch);
  // The first known unreadable stretch in [from, to), cut to it; of length 0
  // where none is.
  ByteStretch firstIn(uint64_t from, uint64_t to) const;
  // Whether no stretch is known: a check without a lock, for the reads of a
  // healthy source.
  bool empty() const { return !any_.load(std::memory_order_acquire); }
  // The blocks that hold an unreadable byte.
  uint64_t badBlocks() const;

 private:
  ByteStretch firstInLocked(uint64_t from, uint64_t to) const;
  void countNewBlocks(const ByteStretch& stretch);

  mutable std::mutex mutex_;
  std::map<uint64_t, uint64_t> ends_;  // each stretch's end by its start; apart, none touching
  std::atomic<bool> any_{false};
  uint64_t blockSize_;
  std::function<void(uint64_t)> onNewBlock_;
  uint64_t badBlocks_ = 0;
};

}  // namespace tovrin
