#include "base/SourceGone.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

namespace tovrin {

namespace {

// Errors that say the device or the file system under a file has gone.
bool goneError(int error) {
  switch (error) {
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
    case ENOTCONN:
    case ECONNABORTED:
    case ESHUTDOWN:
    case ESTALE:
      return true;
    default:
      return false;
  }
}

// A file looked up again that is not there any more.
bool lookupGone(int error) { return error == ENOENT || error == ENOTDIR || goneError(error); }

// The first line of a small system file; "" when it cannot be read.
std::string firstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// The block device's own record in the system: listed, with a size, and
// (a loop device, or a partition of one) with the file it reads still
// reachable.
bool blockDeviceGone(dev_t device) {
  const std::string folder = "/sys/dev/block/" + std::to_string(major(device)) + ":" +
                             std::to_string(minor(device));
  struct stat listed {};
  if (::stat(folder.c_str(), &listed) != 0) return lookupGone(errno);
  if (firstLine(folder + "/size") == "0") return true;
  // a partition reads through its disk: a loop device's file is the disk's
  struct stat partition {};
  const std::string disk = ::stat((folder + "/partition").c_str(), &partition) == 0
                               ? folder + "/.."
                               : folder;
  std::string backing = firstLine(disk + "/loop/backing_file");
  if (backing.empty()) return false;
  // A loop device keeps reading a file deleted after it was attached; the
  // file of a file system whose server has ended is shown as deleted too,
  // once a lookup has failed, and then the folder that held it is gone.
  constexpr std::string_view kDeleted = " (deleted)";
  if (backing.ends_with(kDeleted)) {
    backing.resize(backing.size() - kDeleted.size());
    const size_t slash = backing.rfind('/');
    if (slash == std::string::npos) return false;
    backing.resize(std::max<size_t>(slash, 1));
  }
  struct stat file {};
  return ::stat(backing.c_str(), &file) != 0 && goneError(errno);
}

}  // namespace

bool SourceIsGone(int fd, const std::string& path, int readError) {
  if (goneError(readError)) return true;
  struct stat open {};
  if (::fstat(fd, &open) != 0) return true;
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) return lookupGone(errno);
  if (S_ISBLK(open.st_mode))
    return !S_ISBLK(named.st_mode) || named.st_rdev != open.st_rdev ||
           blockDeviceGone(open.st_rdev);
  return named.st_dev != open.st_dev || named.st_ino != open.st_ino;
}

}  // namespace tovrin
