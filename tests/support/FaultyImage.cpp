// faulty_image: serves one disk image file through FUSE as "<mount>/image",
// read-only, with reads that fail or are slow where a test says, so that a
// loop device over it really fails to read a sector, or reads slowly enough
// for a test to stop a run in the middle of a file.
//
//   faulty_image IMAGE MOUNTPOINT [--fail OFFSET LENGTH] [--slow OFFSET LENGTH MS]
//
// A read that touches [OFFSET, OFFSET + LENGTH) of --fail gets EIO; one that
// touches the --slow stretch waits MS milliseconds first. It runs in the
// foreground until it is unmounted or signalled.
#define FUSE_USE_VERSION 35
#include <fuse3/fuse.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

struct Stretch {
  uint64_t offset = 0, length = 0;
  bool touches(uint64_t at, uint64_t size) const {
    return length && at < offset + length && offset < at + size;
  }
};

int imageFd = -1;
uint64_t imageSize = 0;
Stretch failing, slow;
int slowMs = 0;
constexpr const char* kName = "/image";

int getattr(const char* path, struct stat* st, fuse_file_info*) {
  std::memset(st, 0, sizeof *st);
  if (std::strcmp(path, "/") == 0) {
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
  }
  if (std::strcmp(path, kName) != 0) return -ENOENT;
  st->st_mode = S_IFREG | 0444;
  st->st_nlink = 1;
  st->st_size = static_cast<off_t>(imageSize);
  return 0;
}

int readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  if (std::strcmp(path, "/") != 0) return -ENOENT;
  fill(buffer, ".", nullptr, 0, FUSE_FILL_DIR_PLUS);
  fill(buffer, "..", nullptr, 0, FUSE_FILL_DIR_PLUS);
  fill(buffer, kName + 1, nullptr, 0, FUSE_FILL_DIR_PLUS);
  return 0;
}

int open(const char* path, fuse_file_info* info) {
  if (std::strcmp(path, kName) != 0) return -ENOENT;
  if ((info->flags & O_ACCMODE) != O_RDONLY) return -EACCES;
  return 0;
}

int read(const char*, char* out, size_t size, off_t offset, fuse_file_info*) {
  const auto at = static_cast<uint64_t>(offset);
  if (slow.touches(at, size)) std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
  if (failing.touches(at, size)) return -EIO;
  const ssize_t got = ::pread(imageFd, out, size, offset);
  return got < 0 ? -errno : static_cast<int>(got);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  imageFd = ::open(argv[1], O_RDONLY);
  struct stat st {};
  if (imageFd < 0 || ::fstat(imageFd, &st) != 0) return 1;
  imageSize = static_cast<uint64_t>(st.st_size);
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fail") == 0 && i + 2 < argc) {
      failing = {std::strtoull(argv[i + 1], nullptr, 10), std::strtoull(argv[i + 2], nullptr, 10)};
      i += 2;
    } else if (std::strcmp(argv[i], "--slow") == 0 && i + 3 < argc) {
      slow = {std::strtoull(argv[i + 1], nullptr, 10), std::strtoull(argv[i + 2], nullptr, 10)};
      slowMs = std::atoi(argv[i + 3]);
      i += 3;
    } else {
      return 2;
    }
  }
  fuse_operations operations{};
  operations.getattr = getattr;
  operations.readdir = readdir;
  operations.open = open;
  operations.read = read;
  // foreground, one thread: each read is served in order
  char* fuseArgs[] = {argv[0], argv[2], const_cast<char*>("-f"), const_cast<char*>("-s"),
                      const_cast<char*>("-o"), const_cast<char*>("ro,default_permissions")};
  return fuse_main(6, fuseArgs, &operations, nullptr);
}
