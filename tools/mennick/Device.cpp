#include "Device.h"

#include "base/OpenChecked.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mennick {
namespace device {
namespace {

// A device read through its own readAt, for a source that is no file: a
// read that fails is read again sector by sector, as a file's is.
class ReadThrough final : public tovrin::SectorReader {
 public:
  explicit ReadThrough(Device& device) : SectorReader(512), device_(device) {}

 protected:
  ssize_t readCached(uint64_t offset, void* into, size_t count) const override {
    return device_.readAt(offset, into, count);
  }
  ssize_t readDirect(uint64_t offset, void* into, size_t count) const override {
    return device_.readAt(offset, into, count);
  }
  bool isGone(int error) const override {
    return error == ENODEV || error == ENXIO || error == EBADF;
  }

 private:
  Device& device_;
};

}  // namespace
}  // namespace device

tovrin::SectorRead Device::readSalvaging(uint64_t offset, void* buffer, size_t n) {
  return device::ReadThrough(*this).read(offset, buffer, n);
}

bool FileDevice::open(const std::string& path, std::string& reason) {
  auto opened =
      tovrin::OpenChecked(AT_FDCWD, path, O_RDONLY, tovrin::kRegularFile | tovrin::kBlockDevice);
  if (!opened.ok()) {
    reason =
        path + ": " + (opened.wrongKind ? "not a disk, partition or image file" : opened.reason());
    return false;
  }
  fd_ = std::move(opened.fd);
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0) {
    reason = path + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISBLK(st.st_mode)) {
    uint64_t bytes = 0;
    if (::ioctl(fd_.get(), BLKGETSIZE64, &bytes) != 0) {
      reason = path + ": " + std::strerror(errno);
      return false;
    }
    size_ = bytes;
  } else {
    size_ = static_cast<uint64_t>(st.st_size);
  }
  ::posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  reader_ = std::make_unique<tovrin::SectorReader>(fd_.get(), path);
  return true;
}

ssize_t FileDevice::readAt(uint64_t offset, void* buffer, size_t n) {
  const tovrin::SectorRead read = reader_->read(offset, buffer, n);
  const size_t readable = read.unreadable.empty()
                              ? read.bytes
                              : static_cast<size_t>(read.unreadable.front().start - offset);
  if (readable > 0) return static_cast<ssize_t>(readable);
  if (read.gone) return errno = ENODEV, -1;
  if (!read.unreadable.empty()) return errno = EIO, -1;
  return 0;
}

tovrin::SectorRead FileDevice::readSalvaging(uint64_t offset, void* buffer, size_t n) {
  return reader_->read(offset, buffer, n);
}

}  // namespace mennick
