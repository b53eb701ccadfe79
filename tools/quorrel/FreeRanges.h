#pragma once
#include <cstdint>
#include <functional>

namespace quorrel {

struct ByteRange {
  std::uint64_t start = 0;   // byte offset on the device
  std::uint64_t length = 0;  // bytes
  bool operator==(const ByteRange&) const = default;
};

// Joins free ranges that come in ascending order (a range that starts where the last one
// ends joins it) and hands each joined range on as soon as it is complete, so no list of
// ranges is ever held.
class FreeRangeJoiner {
 public:
  explicit FreeRangeJoiner(std::function<void(const ByteRange&)> take) : take_(std::move(take)) {}

  // Ranges must come in ascending order and must not overlap.
  void add(std::uint64_t start, std::uint64_t length);
  // Hands on the last range.
  void finish();

 private:
  std::function<void(const ByteRange&)> take_;
  ByteRange pending_;
};

// What the tool reports for one volume. The free ranges are not held: walkFree reads them
// from the device again on every call, in ascending order, so they can be counted in one
// pass and printed in the next with memory bounded by the reader's window.
struct VolumeMap {
  std::uint64_t blockSize = 0;  // allocation block (cluster) size in bytes
  std::uint64_t embeddedStart =
      0;                          // where the mapped volume begins on the device, in 512-byte units
  std::uint64_t totalBlocks = 0;  // allocation blocks (clusters) of the volume
  std::function<void(FreeRangeJoiner&)> walkFree;
};

}  // namespace quorrel
