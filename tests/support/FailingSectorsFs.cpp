// failing-sectors-fs [OPTION...] IMAGE MOUNTPOINT STRETCH...
//
// A FUSE file system of one read-only file, "disk", that holds the bytes of
// IMAGE, except where a STRETCH says otherwise:
//   START:LENGTH          every read touching it fails with EIO, as a disk's
//                         unreadable sectors do;
//   START:LENGTH:RELEASE  every read touching it waits until the file
//                         RELEASE exists, as a slow disk holds a reader;
//                         the file RELEASE.waiting exists while one waits.
// Options:
//   --delay-ms=N          a read that fails does so after N milliseconds, as
//                         a drive's own retries take;
//   --log=FILE            each read that fails adds "START LENGTH" to FILE.
// A loop device over "disk" then is a block device whose reads really fail
// (or wait) there. Runs in the foreground, single-threaded, until it is
// unmounted or ended by a signal.
#define FUSE_USE_VERSION 35
#include <fuse.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kFileName = "/disk";

struct Stretch {
  uint64_t start = 0;
  uint64_t length = 0;
  std::string release;  // empty: unreadable; else held until this file exists
  bool touches(uint64_t offset, uint64_t size) const {
    return offset < start + length && start < offset + size;
  }
};

int imageFd = -1;
off_t imageSize = 0;
std::vector<Stretch> stretches;
unsigned failDelayMs = 0;
int failLog = -1;

int failRead(off_t offset, size_t size) {
  if (failLog >= 0) {
    const std::string line = std::to_string(offset) + " " + std::to_string(size) + "\n";
    if (::write(failLog, line.data(), line.size()) < 0) std::perror("log");
  }
  if (failDelayMs) ::usleep(failDelayMs * 1000);
  return -EIO;
}

int getAttributes(const char* path, struct stat* info, fuse_file_info*) {
  std::memset(info, 0, sizeof *info);
  if (std::strcmp(path, "/") == 0) {
    info->st_mode = S_IFDIR | 0755;
    info->st_nlink = 2;
    return 0;
  }
  if (std::strcmp(path, kFileName) != 0) return -ENOENT;
  info->st_mode = S_IFREG | 0444;
  info->st_nlink = 1;
  info->st_size = imageSize;
  return 0;
}

int readFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
  if (std::strcmp(path, "/") != 0) return -ENOENT;
  fill(buffer, ".", nullptr, 0, FUSE_FILL_DIR_PLUS);
  fill(buffer, "..", nullptr, 0, FUSE_FILL_DIR_PLUS);
  fill(buffer, kFileName + 1, nullptr, 0, FUSE_FILL_DIR_PLUS);
  return 0;
}

int openFile(const char* path, fuse_file_info* file) {
  if (std::strcmp(path, kFileName) != 0) return -ENOENT;
  if ((file->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  file->direct_io = 1;  // every read comes here: nothing is served from a cache
  return 0;
}

int readFile(const char*, char* buffer, size_t size, off_t offset, fuse_file_info*) {
  for (const Stretch& stretch : stretches) {
    if (!stretch.touches(static_cast<uint64_t>(offset), size)) continue;
    if (stretch.release.empty()) return failRead(offset, size);
    if (::access(stretch.release.c_str(), F_OK) == 0) continue;
    const std::string waiting = stretch.release + ".waiting";
    ::close(::open(waiting.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    while (::access(stretch.release.c_str(), F_OK) != 0) ::usleep(10000);
    ::unlink(waiting.c_str());
  }
  const ssize_t got = ::pread(imageFd, buffer, size, offset);
  return got < 0 ? -errno : static_cast<int>(got);
}

bool parseStretch(const char* text, Stretch& stretch) {
  char* end = nullptr;
  stretch.start = std::strtoull(text, &end, 10);
  if (*end != ':') return false;
  stretch.length = std::strtoull(end + 1, &end, 10);
  if (*end == ':') stretch.release = end + 1;
  return (*end == '\0' || !stretch.release.empty()) && stretch.length > 0;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;  // the first argument past the options
  for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
    const std::string option = argv[first];
    if (option.rfind("--delay-ms=", 0) == 0) {
      failDelayMs = static_cast<unsigned>(std::strtoul(option.c_str() + 11, nullptr, 10));
    } else if (option.rfind("--log=", 0) == 0) {
      failLog = ::open(option.c_str() + 6, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      if (failLog < 0) return std::perror(option.c_str() + 6), 1;
    } else {
      std::fprintf(stderr, "unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (argc - first < 3) {
    std::fprintf(stderr, "usage: %s [--delay-ms=N] [--log=FILE] IMAGE MOUNTPOINT START:LENGTH...\n",
                 argv[0]);
    return 2;
  }
  imageFd = ::open(argv[first], O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (imageFd < 0 || ::fstat(imageFd, &info) != 0) {
    std::perror(argv[first]);
    return 1;
  }
  imageSize = info.st_size;
  for (int i = first + 2; i < argc; ++i) {
    Stretch stretch;
    if (!parseStretch(argv[i], stretch)) {
      std::fprintf(stderr, "not START:LENGTH: %s\n", argv[i]);
      return 2;
    }
    stretches.push_back(stretch);
  }
  fuse_operations operations{};
  operations.getattr = getAttributes;
  operations.readdir = readFolder;
  operations.open = openFile;
  operations.read = readFile;
  std::string program = argv[0];
  char foreground[] = "-f", single[] = "-s";
  char* fuseArguments[] = {program.data(), argv[first + 1], foreground, single, nullptr};
  return fuse_main(4, fuseArguments, &operations, nullptr);
}
