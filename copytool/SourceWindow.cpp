#include "SourceWindow.h"

#include "base/OpenChecked.h"
#include "base/SourceGone.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace ombrin {

int SourceWindow::open(const std::string& path) {
  close();
  auto opened =
      tovrin::OpenChecked(AT_FDCWD, path, O_RDONLY, tovrin::kRegularFile | tovrin::kBlockDevice);
  if (!opened.ok()) return -1;
  fd_ = std::move(opened.fd);
  path_ = path;
  const int fd = fd_.get();
  // Recovered data is read once: keep the page cache out of the way.
  (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_NOREUSE);
  const off_t end = ::lseek(fd, 0, SEEK_END);
  sourceSize_ = end >= 0 ? end : -1;
  return fd;
}

bool SourceWindow::prepare(std::int64_t blockSize) {
  if (fd_.isOpen() && blockSize >= 1 && blockSize <= kMaxBufferSize) {
    blockSize_ = blockSize;
    bufferSize_ = blockSize * (kMaxBufferSize / blockSize);
    void* memory = nullptr;
    if (::posix_memalign(&memory, 4096, static_cast<std::size_t>(bufferSize_)) == 0) {
      buffer_.reset(static_cast<char*>(memory));
      return true;
    }
  }
  close();
  return false;
}

void SourceWindow::close() {
  fd_.reset();
  path_.clear();
  gone_ = false;
  buffer_.reset();
  sourceSize_ = -1;
  blockSize_ = 0;
  bufferSize_ = 0;
  windowStart_ = 0;
  windowLength_ = 0;
  unreadableAt_ = -1;
}

SourceWindow::Bytes SourceWindow::bytesAt(std::int64_t offset, std::int64_t wanted) {
  if (!isReady() || gone_ || offset < 0 || wanted <= 0) return {};
  if (!windowHolds(offset) && offset != unreadableAt_) loadWindow(offset, wanted);
  if (!windowHolds(offset)) return {};
  const std::int64_t skip = offset - windowStart_;
  return {buffer_.get() + skip, windowLength_ - skip};
}

std::int64_t SourceWindow::readAt(char* into, std::int64_t count, std::int64_t position) {
  ssize_t result;
  do {
    result = ::pread(fd_.get(), into, static_cast<std::size_t>(count), position);
  } while (result < 0 && errno == EINTR);
  if (result < 0 && tovrin::SourceIsGone(fd_.get(), path_, errno)) gone_ = true;
  if (result > 0) (void)::posix_fadvise(fd_.get(), position, result, POSIX_FADV_DONTNEED);
  return result;
}

bool SourceWindow::isEndOfSource(std::int64_t position) const {
  return sourceSize_ < 0 || position >= sourceSize_;
}

void SourceWindow::loadWindow(std::int64_t offset, std::int64_t wanted) {
  // Right after a bad block the window starts there, so that the bytes
  // before it are not asked for again.
  const bool afterBadBlock = unreadableAt_ >= 0 && offset == blockEnd(unreadableAt_);
  windowStart_ = afterBadBlock ? offset : offset / bufferSize_ * bufferSize_;
  windowLength_ = 0;
  unreadableAt_ = -1;
  const std::int64_t got = readAt(buffer_.get(), bufferSize_, windowStart_);
  if (got == bufferSize_ || (got >= 0 && isEndOfSource(windowStart_ + got))) {
    windowLength_ = got;
    return;
  }
  loadBlockByBlock(offset, wanted);
}

void SourceWindow::loadBlockByBlock(std::int64_t offset, std::int64_t wanted) {
  windowStart_ = offset - offset % blockSize_;
  windowLength_ = 0;
  const std::int64_t wantedEnd =
      offset + std::min(wanted, std::numeric_limits<std::int64_t>::max() - offset);
  const std::int64_t span = std::min(bufferSize_, wantedEnd - windowStart_);
  while (windowLength_ < span) {
    const std::int64_t position = windowStart_ + windowLength_;
    const std::int64_t got = readAt(buffer_.get() + windowLength_, blockSize_, position);
    if (got > 0) windowLength_ += got;
    if (got == blockSize_) continue;
    if (gone_) return;  // nothing is unreadable: the source is not there
    // Past the source's end nothing is unreadable: the source ends there.
    if (!isEndOfSource(windowStart_ + windowLength_)) unreadableAt_ = windowStart_ + windowLength_;
    return;
  }
}

}  // namespace ombrin
