// Views of a source for the write mode's free ranges: one range alone, so
// that a file running off its end is seen to run off; and ranges one after
// another, so that a file's structure can be followed from one range into
// the next, as the file lay before it was fragmented around other data.
// Both pass the source's salvaged reads straight through.
#pragma once

#include "Device.h"
#include "JoinedRanges.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace mennick {

// The device up to `end`: reads past it find the end.
class EndedDevice final : public Device {
 public:
  EndedDevice(Device& device, uint64_t end) : device_(device), end_(std::min(end, device.size())) {}
  tovrin::SectorRead readSalvaging(uint64_t offset, void* buffer, size_t n) override;
  tovrin::ByteStretch knownUnreadable(uint64_t from, uint64_t to) const override;
  uint64_t size() const override { return end_; }
  bool readsOnThreads() const override { return device_.readsOnThreads(); }

 private:
  Device& device_;
  uint64_t end_;
};

// Ranges of the device, joined in order (JoinedRanges): offset 0 is the
// first range's start.
class JoinedDevice final : public Device {
 public:
  JoinedDevice(Device& device, const std::vector<Range>& ranges)
      : device_(device), joined_(ranges) {}
  tovrin::SectorRead readSalvaging(uint64_t offset, void* buffer, size_t n) override;
  tovrin::ByteStretch knownUnreadable(uint64_t from, uint64_t to) const override;
  uint64_t size() const override { return joined_.size(); }

 private:
  Device& device_;
  JoinedRanges joined_;
};

}  // namespace mennick
