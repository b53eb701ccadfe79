// A disk held in memory whose chosen sectors cannot be read, and a reader of
// it that reads as the kernel reads a device: through its cache in whole
// pages, a read stopping before the first page that holds a bad sector
// (failing where that is its first page), and past the cache in whole
// sectors, a read failing where it holds a bad sector. A disk may be cut
// (reads end there while its size stays as it was) or gone from a byte on
// (a read that reaches it fails as one of a device pulled out). It counts
// the bytes read, and each read that failed against the bad sector it
// stopped at, the one a disk retries before it gives up: the first bad
// sector of the page a cached read stopped at, the first of a direct read's
// sectors. Reads may run on several threads at once.
#pragma once

#include "base/SectorReader.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class MemoryDisk {
 public:
  explicit MemoryDisk(std::string data, size_t sectorSize = 512);
  // Reads `data` where it lies, which must outlive the disk: a test that
  // reads hundreds of altered copies of one file alters one copy in place.
  struct InPlace {};
  MemoryDisk(InPlace, std::string_view data, size_t sectorSize = 512);
  MemoryDisk(const MemoryDisk&) = delete;
  MemoryDisk& operator=(const MemoryDisk&) = delete;

  // The most failed reads that stopped at one bad sector, and at which.
  std::pair<uint64_t, unsigned> mostFailedReadsOfASector() const;
  // The direct reads made, as (offset, count).
  std::vector<std::pair<uint64_t, size_t>> directReads() const;

 private:
  friend class MemoryDiskReader;
  const std::string owned_;
  mutable std::mutex mutex_;
  std::map<uint64_t, unsigned> failedReadsOf_;  // by bad sector
  std::vector<std::pair<uint64_t, size_t>> directReads_;

 public:
  const std::string_view bytes;
  const size_t sectorSize;
  std::set<uint64_t> bad;          // unreadable sectors, in sectorSize units
  uint64_t cut;                    // where reads find the end
  uint64_t goneFrom = UINT64_MAX;  // a read that reaches it fails with ENODEV
  std::atomic<uint64_t> bytesRead = 0;
  std::atomic<uint64_t> failedReads = 0;
};

class MemoryDiskReader : public tovrin::SectorReader {
 public:
  explicit MemoryDiskReader(MemoryDisk& disk, tovrin::UnreadableMap* map = nullptr)
      : SectorReader(disk.sectorSize, map), disk_(disk) {}

 protected:
  ssize_t readCached(uint64_t offset, void* into, size_t count) const override;
  ssize_t readDirect(uint64_t offset, void* into, size_t count) const override;
  bool isGone(int error) const override;

 private:
  // The first bad sector in [from, to), or UINT64_MAX.
  uint64_t firstBad(uint64_t from, uint64_t to) const;
  // A read that failed, stopping at bad sector `sector` (UINT64_MAX: where
  // the disk has gone).
  ssize_t fail(uint64_t sector) const;
  ssize_t copy(uint64_t offset, void* into, uint64_t count) const;

  MemoryDisk& disk_;
};
