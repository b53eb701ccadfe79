// What the write runs over one source's ranges have scanned so far, and the
// bytes in it that files found there hold. A file found later may have a
// piece there (FAT and NTFS place a file's later runs in space freed before
// its first), but not where a file found begins or a checked file lies:
// those bytes were reported as files of their own already; nor in the live
// data between the ranges. The checked files found there tell the volume's
// allocation unit, on whose grid such a piece lies.
#pragma once

#include "AllocationUnit.h"
#include "DeviceViews.h"

#include <cstdint>
#include <vector>

namespace mennick {

class PassedStretch {
 public:
  // The next range scanned, [start, end), past those before (ascending):
  // the bytes between it and the one before are live data, held. Nothing
  // before the first range is free to take.
  void addRange(uint64_t start, uint64_t end);
  // The bytes of a file found, whose piece no other file's may be.
  void take(const Range& held);
  // A file whose walk checked its bytes begins at `start`.
  void noteChecked(uint64_t start) { allocation_.note(start); }
  // Where the pieces of the files found lie (AllocationUnit::grid).
  Grid grid() const { return allocation_.grid(); }
  // How many bytes from `at` on, up to `before`, a piece may take: 0 where
  // `at` lies outside the stretch or in bytes held.
  uint64_t freeFrom(uint64_t at, uint64_t before) const;
  // Where the bytes held that hold `at` begin; `at` where none do.
  uint64_t heldFrom(uint64_t at) const;
  // Where the stretch begins; UINT64_MAX when no run has begun.
  uint64_t from() const { return from_; }

 private:
  uint64_t from_ = UINT64_MAX, reach_ = 0;
  std::vector<Range> held_;  // by start
  AllocationUnit allocation_;
};

}  // namespace mennick
