// The allocation unit of the volume a scan goes over, from where the files
// it checked begin: the largest power of two (512 bytes to 64 KiB) that
// divides the distances between their starts. A file system places each
// piece of a file a whole number of units from the others, so a file's
// later piece is looked for on that grid only.
#pragma once

#include <cstdint>

namespace mennick {

// The places origin + k * unit on a source.
struct Grid {
  uint64_t origin = 0, unit = 512;  // origin below unit
  bool holds(uint64_t at) const { return at % unit == origin; }
  // The greatest place at or below `at`; none (UINT64_MAX) below the first.
  uint64_t atOrBelow(uint64_t at) const;
};

class AllocationUnit {
 public:
  // A file whose structure walk checked its bytes begins at `start`.
  void note(uint64_t start);
  // The unit (512 bytes where fewer than two files were noted).
  uint64_t unit() const;
  // The grid of the files noted once enough of them agree on one coarser
  // than a sector (a few files may share a coarser one by chance); the
  // sectors of the source otherwise.
  Grid grid() const;

 private:
  uint64_t first_ = UINT64_MAX, distances_ = 0;  // their greatest common divisor
  uint64_t files_ = 0;
};

}  // namespace mennick
