// A source the scanner reads: a disk, a partition or an image file, or a
// view of one. Every view reads through the source's own salvaging read,
// and so through the run's map of its unreadable stretches.
#pragma once

#include "base/ByteStretch.h"
#include "base/SectorReader.h"
#include "base/UniqueFd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tovrin {
class UnreadableMap;
}

namespace mennick {

class Device {
 public:
  virtual ~Device() = default;
  // Reads n bytes at offset, the sectors that cannot be read as zeros (see
  // tovrin::SectorRead): fewer only where the source ends or has gone.
  virtual tovrin::SectorRead readSalvaging(uint64_t offset, void* buffer, size_t n) = 0;
  // The first stretch of [from, to) known to read as zeros because its
  // sectors cannot be read, cut to it; of length 0 where none is.
  virtual tovrin::ByteStretch knownUnreadable(uint64_t from, uint64_t to) const = 0;
  virtual uint64_t size() const = 0;
  // Whether reads may run on several threads at once.
  virtual bool readsOnThreads() const { return false; }
};

// A device node or regular file opened read-only, read through the run's
// map of its unreadable stretches.
class FileDevice final : public Device {
 public:
  explicit FileDevice(tovrin::UnreadableMap& unreadable) : unreadable_(unreadable) {}
  // Opens path; on failure returns false and fills `reason`.
  bool open(const std::string& path, std::string& reason);
  tovrin::SectorRead readSalvaging(uint64_t offset, void* buffer, size_t n) override {
    return reader_->read(offset, buffer, n);
  }
  tovrin::ByteStretch knownUnreadable(uint64_t from, uint64_t to) const override;
  uint64_t size() const override { return size_; }
  bool readsOnThreads() const override { return true; }  // each read a pread of its own

 private:
  tovrin::UnreadableMap& unreadable_;
  tovrin::UniqueFd fd_;
  std::unique_ptr<tovrin::SectorReader> reader_;
  uint64_t size_ = 0;
};

}  // namespace mennick
