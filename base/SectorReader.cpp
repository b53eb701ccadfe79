#include "base/SectorReader.h"

#include "base/SourceGone.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tovrin {

namespace {

// How much of a failed stretch one direct read asks for: a chunk that reads
// whole hands the rest back to the cached reads, one that fails is read
// again sector by sector.
constexpr size_t kChunkBytes = 64 * 1024;

ssize_t preadRetrying(int fd, void* into, size_t count, uint64_t offset) {
  ssize_t got;
  do {
    got = ::pread(fd, into, count, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got;
}

struct FreeMemory {
  void operator()(char* bytes) const { std::free(bytes); }
};

// The request's bytes that lie in [from, to) of the source, copied from a
// read of the source at `readAt`.
void place(char* into, uint64_t offset, const char* read, uint64_t readAt, uint64_t from,
           uint64_t to) {
  if (from < to) std::memcpy(into + (from - offset), read + (from - readAt), to - from);
}

void noteUnreadable(SectorRead& result, char* into, uint64_t offset, uint64_t from, uint64_t to) {
  if (from >= to) return;
  std::memset(into + (from - offset), 0, to - from);
  if (!result.unreadable.empty() && result.unreadable.back().end() == from)
    result.unreadable.back().length += to - from;
  else
    result.unreadable.push_back({from, to - from});
}

}  // namespace

SectorReader::SectorReader(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
  struct stat status {};
  int logical = 0;
  if (::fstat(fd_, &status) == 0 && S_ISBLK(status.st_mode) &&
      ::ioctl(fd_, BLKSSZGET, &logical) == 0 && logical >= 512 && (logical & (logical - 1)) == 0)
    sectorSize_ = static_cast<size_t>(logical);
  // the very file open as fd, whatever its path names by now
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  direct_ = UniqueFd(::open(self.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC));
}

ssize_t SectorReader::readCached(uint64_t offset, void* into, size_t count) const {
  return preadRetrying(fd_, into, count, offset);
}

ssize_t SectorReader::readDirect(uint64_t offset, void* into, size_t count) const {
  if (direct_.isOpen()) {
    const ssize_t got = preadRetrying(direct_.get(), into, count, offset);
    // a file system that takes O_DIRECT at open but not at this alignment
    if (got >= 0 || errno != EINVAL) return got;
  }
  return preadRetrying(fd_, into, count, offset);
}

bool SectorReader::isGone(int error) const { return SourceIsGone(fd_, path_, error); }

SectorRead SectorReader::read(uint64_t offset, void* into, size_t count, size_t needed) const {
  SectorRead result;
  auto* out = static_cast<char*>(into);
  needed = std::min(needed, count);
  uint64_t done = 0;
  while (done < count) {
    const ssize_t got = readCached(offset + done, out + done, count - done);
    if (got > 0) {
      done += static_cast<uint64_t>(got);
      continue;
    }
    if (got == 0) break;  // the source ends
    if (isGone(errno)) {
      result.gone = true;
      break;
    }
    if (done >= needed) break;
    const uint64_t reached = rescue(offset, out, offset + done, offset + needed, result);
    if (reached == offset + done || result.gone) {
      done = reached - offset;
      break;
    }
    done = reached - offset;
  }
  result.bytes = static_cast<size_t>(done);
  return result;
}

uint64_t SectorReader::rescue(uint64_t offset, char* into, uint64_t from, uint64_t to,
                              SectorRead& result) const {
  const uint64_t sector = sectorSize_;
  const size_t chunkBytes = std::max(kChunkBytes, sectorSize_);
  std::unique_ptr<char, FreeMemory> buffer(
      static_cast<char*>(std::aligned_alloc(sectorSize_, chunkBytes)));
  if (!buffer) return from;
  uint64_t at = from - from % sector;  // where the next direct read starts
  bool failedBefore = false;
  while (std::max(at, from) < to) {
    const uint64_t chunkEnd = std::min(at + chunkBytes, (to + sector - 1) / sector * sector);
    const ssize_t got = readDirect(at, buffer.get(), static_cast<size_t>(chunkEnd - at));
    if (got == static_cast<ssize_t>(chunkEnd - at)) {
      place(into, offset, buffer.get(), at, std::max(at, from), std::min(chunkEnd, to));
      at = chunkEnd;
      if (failedBefore) break;  // past the failure: cached reads go on
      continue;
    }
    if (got > 0) {  // whole sectors before the source's end, or before a failure
      const uint64_t readEnd = at + static_cast<uint64_t>(got) / sector * sector;
      if (readEnd == at) {
        place(into, offset, buffer.get(), at, std::max(at, from),
              std::min(at + static_cast<uint64_t>(got), to));
        return std::max(std::min(at + static_cast<uint64_t>(got), to), from);  // ends in it
      }
      place(into, offset, buffer.get(), at, std::max(at, from), std::min(readEnd, to));
      at = readEnd;
      continue;
    }
    if (got == 0) return std::max(at, from);  // the source ends
    if (isGone(errno)) {
      result.gone = true;
      return std::max(at, from);
    }
    failedBefore = true;
    for (; at < chunkEnd; at += sector) {
      const ssize_t one = readDirect(at, buffer.get(), static_cast<size_t>(sector));
      if (one == static_cast<ssize_t>(sector)) {
        place(into, offset, buffer.get(), at, std::max(at, from), std::min(at + sector, to));
        continue;
      }
      if (one >= 0) {  // the source ends in this sector
        const uint64_t end = std::min(at + static_cast<uint64_t>(one), to);
        place(into, offset, buffer.get(), at, std::max(at, from), end);
        return std::max(end, from);
      }
      if (isGone(errno)) {
        result.gone = true;
        return std::max(at, from);
      }
      noteUnreadable(result, into, offset, std::max(at, from), std::min(at + sector, to));
    }
  }
  return std::min(std::max(at, from), to);
}

}  // namespace tovrin
