// Reading a disk, a partition or an image file for recovery. Large reads go
// through the page cache while they succeed; where one fails, the stretch is
// read again past the cache with direct I/O, in chunks and, where a chunk
// fails, sector by sector at the device's logical sector size. The kernel
// reads a device through its cache in whole pages and read-ahead windows, so
// one bad sector fails a buffered read of all the sectors around it: only
// the direct reads tell which sectors really cannot be read. Those, and only
// those, become zeros and are listed.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/UniqueFd.h"

namespace tovrin {

// A stretch of a source: its first byte and its length in bytes.
struct ByteStretch {
  uint64_t start = 0;
  uint64_t length = 0;
  uint64_t end() const { return start + length; }
  bool operator==(const ByteStretch&) const = default;
};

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
  // owned; it must outlive the reader), opened through `path`.
  SectorReader(int fd, std::string path);
  virtual ~SectorReader() = default;
  SectorReader(const SectorReader&) = delete;
  SectorReader& operator=(const SectorReader&) = delete;

  // Fills `into` with `count` bytes at `offset`, as SectorRead says. Bytes
  // past the first `needed` are only read while reads succeed: a caller that
  // reads ahead of what it needs spends no sector-by-sector retries there.
  // May run on several threads at once.
  SectorRead read(uint64_t offset, void* into, size_t count, size_t needed = SIZE_MAX) const;

  // The unit in which reads fail: the device's logical sector size (512 for
  // an image file).
  size_t sectorSize() const { return sectorSize_; }

 protected:
  // For a source other than a descriptor: its failing unit.
  explicit SectorReader(size_t sectorSize) : sectorSize_(sectorSize) {}

  // A large read through the cache: the count read (short at the end of the
  // source or before a failure), or -1 with errno.
  virtual ssize_t readCached(uint64_t offset, void* into, size_t count) const;
  // Whole sectors at a sector boundary, into a buffer aligned to the sector
  // size, past the cache: the count read (short only at the end of the
  // source), or -1 with errno.
  virtual ssize_t readDirect(uint64_t offset, void* into, size_t count) const;
  // After a read failed with `error`: whether the source has gone.
  virtual bool isGone(int error) const;

 private:
  // Reads [from, to) of the request again past the cache, as `result` goes;
  // returns where the bytes placed end (short where the source ends or has gone).
  uint64_t rescue(uint64_t offset, char* into, uint64_t from, uint64_t to,
                  SectorRead& result) const;

  int fd_ = -1;
  std::string path_;
  UniqueFd direct_;  // the same source opened with O_DIRECT; closed where refused
  size_t sectorSize_ = 512;
};

}  // namespace tovrin
