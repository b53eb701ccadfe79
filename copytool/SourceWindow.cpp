#include "SourceWindow.h"

#include "base/OpenChecked.h"

#include <fcntl.h>

#include <algorithm>

namespace ombrin {

int SourceWindow::open(const std::string& path) {
  close();
  auto opened =
      tovrin::OpenChecked(AT_FDCWD, path, O_RDONLY, tovrin::kRegularFile | tovrin::kBlockDevice);
  if (!opened.ok()) return -1;
  fd_ = std::move(opened.fd);
  const int fd = fd_.get();
  // Recovered data is read once: keep the page cache out of the way.
  (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_NOREUSE);
  reader_ = std::make_unique<tovrin::SectorReader>(fd, path);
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
  reader_.reset();
  fd_.reset();
  gone_ = false;
  buffer_.reset();
  blockSize_ = 0;
  bufferSize_ = 0;
  windowStart_ = 0;
  windowLength_ = 0;
  unreadable_.clear();
}

SourceWindow::Bytes SourceWindow::bytesAt(std::int64_t offset, std::int64_t wanted) {
  if (!isReady() || offset < 0 || wanted <= 0) return {};
  if (!windowHolds(offset) && !gone_) loadWindow(offset, wanted);
  if (!windowHolds(offset)) return {};
  const auto at = static_cast<std::uint64_t>(offset);
  std::int64_t end = windowStart_ + windowLength_;
  bool unreadable = false;
  for (const tovrin::ByteStretch& stretch : unreadable_) {
    if (stretch.end() <= at) continue;
    unreadable = stretch.start <= at;
    end = static_cast<std::int64_t>(unreadable ? stretch.end() : stretch.start);
    break;
  }
  return {buffer_.get() + (offset - windowStart_), end - offset, unreadable};
}

void SourceWindow::loadWindow(std::int64_t offset, std::int64_t wanted) {
  // Right after a window that a failed read cut short the next one starts
  // there, so that the sectors before it are not read again.
  const bool afterCut = windowLength_ > 0 && windowLength_ < bufferSize_ &&
                        offset == windowStart_ + windowLength_ && offset % blockSize_ == 0;
  windowStart_ = afterCut ? offset : offset / bufferSize_ * bufferSize_;
  const std::int64_t skip = offset - windowStart_;
  const std::int64_t needed = std::min(bufferSize_ - skip, wanted) + skip;
  tovrin::SectorRead read =
      reader_->read(static_cast<std::uint64_t>(windowStart_), buffer_.get(),
                    static_cast<std::size_t>(bufferSize_), static_cast<std::size_t>(needed));
  windowLength_ = static_cast<std::int64_t>(read.bytes);
  unreadable_ = std::move(read.unreadable);
  gone_ = read.gone;
  if (windowLength_ > 0)
    (void)::posix_fadvise(fd_.get(), windowStart_, windowLength_, POSIX_FADV_DONTNEED);
}

}  // namespace ombrin
