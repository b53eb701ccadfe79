#pragma once
#include <cstdint>
#include <vector>

namespace quorrel {

struct ByteRange {
    std::uint64_t start = 0;  // byte offset on the device
    std::uint64_t length = 0; // bytes
    bool operator==(const ByteRange&) const = default;
};

// Free ranges in ascending order; a range that starts where the last one ends joins it.
class FreeRangeList {
public:
    // Ranges must come in ascending order and must not overlap.
    void add(std::uint64_t start, std::uint64_t length);
    const std::vector<ByteRange>& ranges() const { return ranges_; }

private:
    std::vector<ByteRange> ranges_;
};

// What the tool reports for one volume.
struct VolumeMap {
    std::uint64_t blockSize = 0;        // allocation block (cluster) size in bytes
    std::uint64_t embeddedStart = 0;    // where the mapped volume begins on the device, in 512-byte units
    std::uint64_t totalBlocks = 0;      // allocation blocks (clusters) of the volume
    FreeRangeList free;
};

} // namespace quorrel
