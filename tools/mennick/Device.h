// A source the scanner reads: a disk, a partition or an image file.
#pragma once

#include "base/SectorReader.h"
#include "base/UniqueFd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

namespace mennick {

class Device {
 public:
  virtual ~Device() = default;
  // Reads up to n bytes at offset; returns the count read (short at the
  // end of the source or before a sector that cannot be read) or -1 with
  // errno set: ENODEV when the source itself has gone (see
  // tovrin::SourceIsGone), rather than a sector unreadable.
  virtual ssize_t readAt(uint64_t offset, void* buffer, size_t n) = 0;
  // Reads n bytes at offset, the sectors that cannot be read as zeros (see
  // tovrin::SectorReader): by default sector by sector through readAt where
  // a read of it fails.
  virtual tovrin::SectorRead readSalvaging(uint64_t offset, void* buffer, size_t n);
  virtual uint64_t size() const = 0;
  // Whether readAt may run on several threads at once.
  virtual bool readsOnThreads() const { return false; }
};

// A device node or regular file opened read-only.
class FileDevice final : public Device {
 public:
  // Opens path; on failure returns false and fills `reason`.
  bool open(const std::string& path, std::string& reason);
  ssize_t readAt(uint64_t offset, void* buffer, size_t n) override;
  tovrin::SectorRead readSalvaging(uint64_t offset, void* buffer, size_t n) override;
  uint64_t size() const override { return size_; }
  bool readsOnThreads() const override { return true; }  // each read a pread of its own

 private:
  tovrin::UniqueFd fd_;
  std::unique_ptr<tovrin::SectorReader> reader_;
  uint64_t size_ = 0;
};

}  // namespace mennick
