// A device read through a cache of the blocks read from it last. The gap
// search's tries read the same few stretches of the source over and over
// (the end of a file's first piece, the candidates for its second): each
// block of them is read from the device once while it stays in use. The
// blocks are the device's salvaged reads, its unreadable stretches with
// them.
#pragma once

#include "Device.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mennick {

class CachedDevice final : public Device {
 public:
  // blockBytes: what it reads of the device at a time (small where the
  // reads lie far apart, each a few bytes)
  explicit CachedDevice(Device& device, uint64_t blockBytes = kBlockBytes)
      : device_(device), blockBytes_(blockBytes) {}
  tovrin::SectorRead readSalvaging(uint64_t offset, void* buffer, size_t n) override;
  tovrin::ByteStretch knownUnreadable(uint64_t from, uint64_t to) const override {
    return device_.knownUnreadable(from, to);
  }
  uint64_t size() const override { return device_.size(); }
  // What reading through it has cost so far: the bytes it served, and
  // those it read from the device to serve them (whole blocks).
  uint64_t cost() const { return served_ + fetched_; }
  // Where the furthest bytes read through it end.
  uint64_t readTo() const { return readTo_; }

 private:
  static constexpr uint64_t kBlockBytes = 64 * 1024;
  static constexpr size_t kBlocks = 32;
  struct Block {
    uint64_t number = 0;
    uint64_t lastUse = 0;
    std::unique_ptr<uint8_t[]> bytes;
    std::vector<tovrin::ByteStretch> unreadable;  // on the device
  };
  // The block, read whole (up to the device's end); nullptr when it cannot
  // be: the read is then left to the device.
  const Block* block(uint64_t number);

  Device& device_;
  uint64_t blockBytes_;
  std::vector<Block> blocks_;
  uint64_t uses_ = 0;
  uint64_t served_ = 0, fetched_ = 0;
  uint64_t readTo_ = 0;
};

}  // namespace mennick
