/*
 * Opens nonblocking, checks the kind with fstat on the descriptor just opened, then clears
 * O_NONBLOCK. Only the last branch moves fd into the result, so on any failure ok() is false and
 * error or wrongKind says why.
 */
#include "base/OpenChecked.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace tovrin {
namespace {

bool isAllowed(mode_t mode, unsigned kinds) {
  return ((kinds & kRegularFile) && S_ISREG(mode)) || ((kinds & kBlockDevice) && S_ISBLK(mode));
}

}  // namespace

std::string CheckedOpen::reason() const {
  if (wrongKind) return "not a regular file or block device";
  return std::strerror(error);
}

CheckedOpen OpenChecked(int dirFd, const std::string& path, int flags, unsigned kinds,
                        mode_t mode) {
  CheckedOpen result;
  UniqueFd fd(::openat(dirFd, path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode));
  struct stat info {};
  int statusFlags = -1;
  // errno is copied before any further call can change it; when openat failed, fstat is never
  // called.
  if (!fd.isOpen() || ::fstat(fd.get(), &info) != 0) {
    result.error = errno;
  } else if (!isAllowed(info.st_mode, kinds)) {
    result.wrongKind = true;
  } else if ((statusFlags = ::fcntl(fd.get(), F_GETFL)) < 0 ||
             ::fcntl(fd.get(), F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
    result.error = errno;
  } else {
    result.fd = std::move(fd);
  }
  return result;
}

}  // namespace tovrin
