// The scanner's view of a disk held in memory (MemoryDisk), read as a disk
// is: through the map of its unreadable stretches, its own unless one is
// given (a session's, or one that counts bad blocks); read on several
// threads at once where `onThreads` says so.
#pragma once

#include "Device.h"
#include "base/UnreadableMap.h"
#include "tests/support/MemoryDisk.h"

#include <string>
#include <string_view>

namespace mennick_test {

// A device that reads `disk`, which must outlive it.
class DiskDevice : public mennick::Device {
 public:
  explicit DiskDevice(MemoryDisk& disk, tovrin::UnreadableMap* unreadable = nullptr)
      : disk_(disk), unreadable_(unreadable ? *unreadable : ownMap_), reader_(disk, &unreadable_) {}
  tovrin::SectorRead readSalvaging(uint64_t offset, void* out, size_t n) override {
    return reader_.read(offset, out, n);
  }
  tovrin::ByteStretch knownUnreadable(uint64_t from, uint64_t to) const override {
    return unreadable_.firstIn(from, to);
  }
  uint64_t size() const override { return disk_.bytes.size(); }
  bool readsOnThreads() const override { return onThreads; }

  bool onThreads = false;

 private:
  MemoryDisk& disk_;
  tovrin::UnreadableMap ownMap_;
  tovrin::UnreadableMap& unreadable_;
  MemoryDiskReader reader_;
};

// A disk in memory and the device that reads it, in one.
class MemoryDevice : public MemoryDisk, public DiskDevice {
 public:
  explicit MemoryDevice(std::string data, tovrin::UnreadableMap* unreadable = nullptr)
      : MemoryDisk(std::move(data)), DiskDevice(static_cast<MemoryDisk&>(*this), unreadable) {}
  MemoryDevice(InPlace, std::string_view data)
      : MemoryDisk(InPlace{}, data), DiskDevice(static_cast<MemoryDisk&>(*this)) {}
};

}  // namespace mennick_test
