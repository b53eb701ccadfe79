// Preloaded into the copy tool by the tests. Makes every positioned read that
// covers the offset in FAULTY_READ_OFFSET fail with EIO, or, with
// FAULTY_READ_MODE=short, return only the whole 512-byte sectors before that
// offset (and fail with EIO where there are none), the way a disk with one
// bad sector answers; lets every positioned write take at
// most FAULTY_WRITE_MAX bytes, the way a slow pipe or a signal cuts writes;
// and makes the first FAULTY_WRITE_FULL positioned writes fail with ENOSPC,
// the way a full disk answers until space is freed.

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

long long numberFromEnvironment(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::atoll(text) : -1LL;
}

long long failingOffset() {
  static const long long offset = numberFromEnvironment("FAULTY_READ_OFFSET");
  return offset;
}

bool shortMode() {
  static const bool isShort = [] {
    const char* mode = std::getenv("FAULTY_READ_MODE");
    return mode != nullptr && std::strcmp(mode, "short") == 0;
  }();
  return isShort;
}

ssize_t realPread(int fd, void* buffer, size_t count, off_t offset) {
  return static_cast<ssize_t>(::syscall(SYS_pread64, fd, buffer, count, offset));
}

ssize_t failingPread(int fd, void* buffer, size_t count, off_t offset) {
  const long long bad = failingOffset();
  if (bad < offset || bad >= offset + static_cast<long long>(count))
    return realPread(fd, buffer, count, offset);
  const long long before = (bad - offset) / 512 * 512;
  if (shortMode() && before > 0) return realPread(fd, buffer, static_cast<size_t>(before), offset);
  errno = EIO;
  return -1;
}

ssize_t cutPwrite(int fd, const void* buffer, size_t count, off_t offset) {
  static long long failuresLeft = numberFromEnvironment("FAULTY_WRITE_FULL");
  if (failuresLeft > 0) {
    --failuresLeft;
    errno = ENOSPC;
    return -1;
  }
  static const long long most = numberFromEnvironment("FAULTY_WRITE_MAX");
  if (most > 0 && count > static_cast<size_t>(most)) count = static_cast<size_t>(most);
  return static_cast<ssize_t>(::syscall(SYS_pwrite64, fd, buffer, count, offset));
}

}  // namespace

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  return failingPread(fd, buffer, count, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  return failingPread(fd, buffer, count, offset);
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  return cutPwrite(fd, buffer, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
  return cutPwrite(fd, buffer, count, offset);
}
