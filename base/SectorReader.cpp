#include "base/SectorReader.h"

#include "base/SourceGone.h"
#include "base/UnreadableMap.h"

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

// How much one read past the cache asks for: a chunk that reads whole goes
// on to the next, one that fails is read again sector by sector.
constexpr size_t kChunkBytes = 64 * 1024;
// The unit in which the cache reads a device.
constexpr uint64_t kPageBytes = 4096;
// After a sector failed, reads stay past the cache until this much has read
// whole: on a worn disk the cache's read-ahead would fail each bad sector
// more than once.
constexpr uint64_t kWholeBeforeCache = 8 << 20;

ssize_t preadRetrying(int fd, void* into, size_t count, uint64_t offset) {
  ssize_t got;
  do {
    got = ::pread(fd, into, count, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got;
}

uint64_t roundUp(uint64_t at, uint64_t unit) { return (at + unit - 1) / unit * unit; }

}  // namespace

// One call of read(): where its bytes go, and what it found.
struct SectorReader::Request {
  uint64_t offset;
  char* into;
  uint64_t neededEnd;  // past it, reads stop at a failure
  SectorRead& result;
  size_t bufferBytes;
  // for reads past the cache, made on first use
  std::unique_ptr<char, void (*)(void*)> buffer{nullptr, std::free};
  bool stopped = false;  // the source ended, went, or failed past neededEnd

  char* aligned(size_t alignment) {
    if (!buffer) buffer.reset(static_cast<char*>(std::aligned_alloc(alignment, bufferBytes)));
    return buffer.get();
  }
  // The bytes of [from, to) from a read of the source at `readAt`.
  void place(const char* read, uint64_t readAt, uint64_t from, uint64_t to) {
    if (from < to) std::memcpy(into + (from - offset), read + (from - readAt), to - from);
  }
  void zeros(uint64_t from, uint64_t to) {
    std::memset(into + (from - offset), 0, to - from);
    AppendJoined(result.unreadable, {from, to - from});
  }
};

SectorReader::SectorReader(int fd, std::string path, UnreadableMap* map)
    : fd_(fd), path_(std::move(path)), map_(map) {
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
  if (gone_) {
    result.gone = true;
    return result;
  }
  Request request{offset, static_cast<char*>(into), offset + std::min(needed, count), result,
                  std::max(kChunkBytes, sectorSize_)};
  const uint64_t end = offset + count;
  uint64_t at = offset;
  while (at < end) {
    const ByteStretch known = map_ ? map_->firstIn(at, end) : ByteStretch{};
    const uint64_t freshEnd = known.length ? known.start : end;
    if (at < freshEnd) {
      at = readFresh(request, at, freshEnd);
      if (at < freshEnd) break;
    }
    if (!known.length || at >= request.neededEnd) break;  // past it: reads stop at a failure
    request.zeros(at, known.end());
    at = known.end();
  }
  result.bytes = static_cast<size_t>(at - offset);
  return result;
}

uint64_t SectorReader::readFresh(Request& request, uint64_t from, uint64_t to) const {
  // The cache reads whole pages: the part of a page that also holds a sector
  // known to fail is read past it.
  const uint64_t page = std::max<uint64_t>(kPageBytes, sectorSize_);
  uint64_t cachedFrom = from, cachedTo = to;
  if (map_ && !map_->empty()) {
    if (map_->firstIn(from - from % page, from).length)
      cachedFrom = std::min(to, from - from % page + page);
    const uint64_t lastPage = (to - 1) - (to - 1) % page;
    if (map_->firstIn(to, lastPage + page).length) cachedTo = std::max(cachedFrom, lastPage);
  }
  uint64_t at = from;
  while (at < to && !request.stopped)
    at = at < cachedFrom || at >= cachedTo
             ? readPastCache(request, at, at < cachedFrom ? cachedFrom : to, false)
             : readThroughCache(request, at, cachedTo);
  return at;
}

uint64_t SectorReader::readThroughCache(Request& request, uint64_t from, uint64_t to) const {
  uint64_t at = from;
  while (at < to && !request.stopped) {
    if (failing_) {
      at = readPastCache(request, at, to, false);
      continue;
    }
    const ssize_t got = readCached(at, request.into + (at - request.offset), to - at);
    if (got > 0) {
      at += static_cast<uint64_t>(got);
      if (at == to) break;
    } else if (got == 0) {  // the source ends
      request.stopped = true;
      break;
    } else if (goneAfter(errno, request)) {
      break;
    }
    // a failure, or the source's end, where the read stopped
    if (at >= request.neededEnd) {
      request.stopped = true;
      break;
    }
    at = readPastCache(request, at, to, true);
  }
  return at;
}

uint64_t SectorReader::readPastCache(Request& request, uint64_t from, uint64_t to,
                                     bool failedPage) const {
  const uint64_t sector = sectorSize_;
  char* buffer = request.aligned(sectorSize_);
  if (!buffer) return request.stopped = true, from;
  uint64_t at = from;
  if (failedPage) {
    const uint64_t page = std::max<uint64_t>(kPageBytes, sectorSize_);
    at = readSectors(request, at, std::min(to, from - from % page + page));
    if (request.stopped || !failing_) return at;  // (no failure: the source ended there)
  }
  while (at < to) {
    const uint64_t chunkAt = at - at % sector;
    const uint64_t chunkEnd = std::min(chunkAt + request.bufferBytes, roundUp(to, sector));
    const ssize_t got = readDirect(chunkAt, buffer, static_cast<size_t>(chunkEnd - chunkAt));
    if (got == static_cast<ssize_t>(chunkEnd - chunkAt)) {
      request.place(buffer, chunkAt, at, std::min(chunkEnd, to));
      at = std::min(chunkEnd, to);
      if (failing_ && (wholeSinceFailure_ += chunkEnd - chunkAt) >= kWholeBeforeCache)
        failing_ = false;
      if (!failing_) return at;  // the cache goes on
      continue;
    }
    if (got < 0 && goneAfter(errno, request)) return at;
    // whole sectors before a failure or the source's end, then sector by sector
    const uint64_t readEnd = chunkAt + (got > 0 ? static_cast<uint64_t>(got) / sector * sector : 0);
    if (readEnd > at) {
      request.place(buffer, chunkAt, at, std::min(readEnd, to));
      at = std::min(readEnd, to);
    }
    if (at >= request.neededEnd) return request.stopped = true, at;
    at = readSectors(request, at, std::min(chunkEnd, to));
    if (request.stopped) return at;
  }
  return at;
}

uint64_t SectorReader::readSectors(Request& request, uint64_t from, uint64_t to) const {
  const uint64_t sector = sectorSize_;
  char* buffer = request.aligned(sectorSize_);
  uint64_t at = from;
  while (at < to) {
    const uint64_t sectorAt = at - at % sector, sectorEnd = sectorAt + sector;
    const ssize_t got = readDirect(sectorAt, buffer, static_cast<size_t>(sector));
    if (got == static_cast<ssize_t>(sector)) {
      request.place(buffer, sectorAt, at, std::min(sectorEnd, to));
      at = std::min(sectorEnd, to);
      continue;
    }
    if (got >= 0) {  // the source ends in this sector
      const uint64_t end = std::max(at, std::min(sectorAt + static_cast<uint64_t>(got), to));
      request.place(buffer, sectorAt, at, end);
      return request.stopped = true, end;
    }
    if (goneAfter(errno, request)) return at;
    noteFailure();
    if (map_) map_->add({sectorAt, sector});
    if (at >= request.neededEnd) return request.stopped = true, at;
    request.zeros(at, std::min(sectorEnd, to));
    at = std::min(sectorEnd, to);
  }
  return at;
}

bool SectorReader::goneAfter(int error, Request& request) const {
  if (!isGone(error)) return false;
  gone_ = true;
  request.result.gone = true;
  request.stopped = true;
  return true;
}

void SectorReader::noteFailure() const {
  failing_ = true;
  wholeSinceFailure_ = 0;
}

}  // namespace tovrin
