// Reading a disk, a partition or an image file for recovery. Large reads go
// through the page cache while they succeed. The kernel reads a device
// through its cache in whole pages and read-ahead windows, so one bad sector
// fails a cached read of all the sectors around it, and the cache's retries
// read it again: where a cached read fails or falls short, the page it
// stopped at is read again past the cache (direct I/O) sector by sector, at
// the device's logical sector size, and what follows in chunks past the
// cache, a chunk that fails sector by sector. A source that has shown a bad
// sector is read past the cache until a long stretch has read whole, so that
// each bad sector is read at most twice: once in a large read that fails
// there, once alone. Only the sectors that cannot be read become zeros and
// are listed; with a map of the source's unreadable stretches, they are
// kept there, and a sector the map holds is zeros at once, not read again.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ByteStretch.h"
#include "base/UniqueFd.h"

namespace tovrin {

class UnreadableMap;

struct SectorRead {
  // The bytes placed from the offset on: read, or zeros where sectors could
  // not be read. Fewer than asked only where the source ends, where it has
  // gone, or past `needed` at a failed read.
  size_t bytes = 0;
  // The stretches among those bytes that are zeros because their sectors
  // could not be read: whole sectors, cut to the bytes asked for, ascending,
  // neighbours joined.
  std::vector<ByteStretch> unreadable;
  // The source is no longer there (see SourceIsGone): nothing after `bytes`
  // was read.
  bool gone = false;
};

class SectorReader {
 public:
  // Reads the disk, partition or image file open read-only as `fd` (not
  // owned; it must outlive the reader), opened through `path`; keeps the
  // sectors it finds unreadable in `map` where one is given (it must outlive
  // the reader).
  SectorReader(int fd, std::string path, UnreadableMap* map = nullptr);
  virtual ~SectorReader() = default;
  SectorReader(const SectorReader&) = delete;
  SectorReader& operator=(const SectorReader&) = delete;

  // Fills `into` with `count` bytes at `offset`, as SectorRead says. Bytes
  // past the first `needed` are only read while reads succeed: a caller that
  // reads ahead of what it needs spends no sector-by-sector retries there.
  // Once the source has gone, every read says so at once. May run on
  // several threads at once.
  SectorRead read(uint64_t offset, void* into, size_t count, size_t needed = SIZE_MAX) const;

  // The unit in which reads fail: the device's logical sector size (512 for
  // an image file).
  size_t sectorSize() const { return sectorSize_; }

 protected:
  // For a source other than a descriptor: its failing unit.
  explicit SectorReader(size_t sectorSize, UnreadableMap* map = nullptr)
      : map_(map), sectorSize_(sectorSize) {}

  // A large read through the cache: the count read (short at the end of the
  // source or before a failure), or -1 with errno.
  virtual ssize_t readCached(uint64_t offset, void* into, size_t count) const;
  // Whole sectors at a sector boundary, into a buffer aligned to the sector
  // size, past the cache: the count read (short at the end of the source,
  // or before a failure), or -1 with errno.
  virtual ssize_t readDirect(uint64_t offset, void* into, size_t count) const;
  // After a read failed with `error`: whether the source has gone.
  virtual bool isGone(int error) const;

 private:
  struct Request;

  // Reads [from, to) of the request, none of it known unreadable; returns
  // where the bytes placed end (short where the request stops).
  uint64_t readFresh(Request& request, uint64_t from, uint64_t to) const;
  // The same through the cache, past it from where a cached read fails.
  uint64_t readThroughCache(Request& request, uint64_t from, uint64_t to) const;
  // The same past the cache in chunks, a chunk that fails sector by sector;
  // after a cached read that failed at `from`, its page sector by sector
  // first. Returns early, for the cache to go on, once a long stretch has
  // read whole.
  uint64_t readPastCache(Request& request, uint64_t from, uint64_t to, bool failedPage) const;
  uint64_t readSectors(Request& request, uint64_t from, uint64_t to) const;
  // After a read failed with `error`: whether the source has gone (the
  // request then stops).
  bool goneAfter(int error, Request& request) const;
  void noteFailure() const;

  int fd_ = -1;
  std::string path_;
  UniqueFd direct_;  // the same source opened with O_DIRECT; closed where refused
  UnreadableMap* map_ = nullptr;
  size_t sectorSize_ = 512;
  mutable std::atomic<bool> gone_{false};
  // A sector failed and no long stretch has read whole since.
  mutable std::atomic<bool> failing_{false};
  mutable std::atomic<uint64_t> wholeSinceFailure_{0};
};

}  // namespace tovrin
