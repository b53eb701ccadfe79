/*
 * Implements reads of an in-memory disk. readCached walks whole pages and stops before the first
 * page holding a bad sector or reaching goneFrom. readDirect demands aligned whole sectors and
 * fails outright on any bad one. Both clip at cut, report through fail, which counts failures per
 * bad sector under the disk's mutex, and hand good bytes to copy.
 */
#include "tests/support/MemoryDisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
// Cached reads go by this page, or by the sector where that is larger.
constexpr uint64_t kPage = 4096;
}

MemoryDisk::MemoryDisk(std::string data, size_t sectorSize)
    : owned_(std::move(data)), bytes(owned_), sectorSize(sectorSize), cut(bytes.size()) {}

MemoryDisk::MemoryDisk(InPlace, std::string_view data, size_t sectorSize)
    : bytes(data), sectorSize(sectorSize), cut(bytes.size()) {}

std::pair<uint64_t, unsigned> MemoryDisk::mostFailedReadsOfASector() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  // (UINT64_MAX, 0) is returned when no read failed; a tie keeps the lowest sector, since only a
  // larger count replaces it.
  std::pair<uint64_t, unsigned> most{UINT64_MAX, 0};
  for (const auto& [sector, reads] : failedReadsOf_)
    if (reads > most.second) most = {sector, reads};
  return most;
}

std::vector<std::pair<uint64_t, size_t>> MemoryDisk::directReads() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return directReads_;
}

uint64_t MemoryDiskReader::firstBad(uint64_t from, uint64_t to) const {
  const uint64_t sector = disk_.sectorSize;
  const auto first = disk_.bad.lower_bound(from / sector);
  // With 512-byte sectors, from 4096 looks from sector 8, and a bad sector 9 counts if 9 * 512 =
  // 4608 is below to.
  return first != disk_.bad.end() && *first * sector < to ? *first : UINT64_MAX;
}

ssize_t MemoryDiskReader::fail(uint64_t sector) const {
  ++disk_.failedReads;
  // A read at a gone disk counts as failed but against no sector, and ENODEV is what isGone
  // recognises.
  if (sector == UINT64_MAX) return errno = ENODEV, -1;
  const std::lock_guard<std::mutex> lock(disk_.mutex_);
  ++disk_.failedReadsOf_[sector];
  return errno = EIO, -1;
}

ssize_t MemoryDiskReader::copy(uint64_t offset, void* into, uint64_t count) const {
  std::memcpy(into, disk_.bytes.data() + offset, count);
  disk_.bytesRead += count;
  return static_cast<ssize_t>(count);
}

ssize_t MemoryDiskReader::readCached(uint64_t offset, void* into, size_t count) const {
  const uint64_t end = std::min<uint64_t>(offset + count, disk_.cut);
  if (offset >= end) return 0;
  // whole pages, up to the first that holds a bad sector or reaches where the disk went
  const uint64_t page = std::max<uint64_t>(kPage, disk_.sectorSize);
  uint64_t good = offset;
  for (;;) {
    // Offset 5000 with 4096-byte pages starts at page 4096; if good, good moves to min(8192, end).
    const uint64_t pageAt = good - good % page;
    const bool gone = pageAt + page > disk_.goneFrom;
    const uint64_t bad = gone ? UINT64_MAX : firstBad(pageAt, pageAt + page);
    if (gone || bad != UINT64_MAX) {
      // the page is read, and fails: the read ends before it
      fail(bad);
      // A bad first page fails the read; a later one gives a short read of the good bytes before
      // it.
      if (good == offset) return -1;
      break;
    }
    good = std::min(pageAt + page, end);
    if (good == end) break;
  }
  return copy(offset, into, good - offset);
}

ssize_t MemoryDiskReader::readDirect(uint64_t offset, void* into, size_t count) const {
  {
    const std::lock_guard<std::mutex> lock(disk_.mutex_);
    disk_.directReads_.emplace_back(offset, count);
  }
  if (offset % disk_.sectorSize || count % disk_.sectorSize ||
      reinterpret_cast<uintptr_t>(into) % disk_.sectorSize) {
    ADD_FAILURE() << "a direct read of " << count << " bytes at " << offset
                  << " is not in whole sectors, or its buffer is not aligned";
    return errno = EINVAL, -1;
  }
  const uint64_t end = std::min<uint64_t>(offset + count, disk_.cut);
  if (offset >= end) return 0;
  // Unlike readCached, any overlap with goneFrom or a bad sector fails the whole read.
  if (end > disk_.goneFrom) return fail(UINT64_MAX);
  const uint64_t bad = firstBad(offset, end);
  if (bad != UINT64_MAX) return fail(bad);
  return copy(offset, into, end - offset);
}

bool MemoryDiskReader::isGone(int error) const { return error == ENODEV; }
