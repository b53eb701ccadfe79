/*
 * Opens one example read-only and checks that it is a regular file within the size limit. It then
 * reads the head and the tail once through readAt. The descriptor stays with the object, so
 * findFirst can later search the whole file in overlapping windows.
 */
#include "ExampleFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvick {
namespace {

constexpr size_t kSearchWindow = 1 << 20;

}  // namespace

std::optional<ExampleFile> ExampleFile::Open(const std::string& path, LeftOut& leftOut) {
  // O_NONBLOCK keeps the open from waiting on a FIFO; it is cleared below, once the file is known
  // to be regular.
  tovrin::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.isOpen()) {
    leftOut.why = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    leftOut.why = path + ": not a regular file";
    return std::nullopt;
  }
  if (static_cast<uint64_t>(info.st_size) > kMaxExampleSize) {
    leftOut.tooLarge = true;
    return std::nullopt;
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  ExampleFile file(std::move(fd), static_cast<uint64_t>(info.st_size));
  const uint64_t size = file.size_;
  // For a file shorter than 4096 bytes the tail is the whole file and overlaps the head, and size
  // - tail is then 0, never below it.
  const size_t tail = static_cast<size_t>(std::min<uint64_t>(size, kTailSize));
  if (!file.readAt(0, static_cast<size_t>(std::min<uint64_t>(size, kHeadSize)), file.head_) ||
      !file.readAt(size - tail, tail, file.tail_)) {
    leftOut.why = path + ": cannot be read";
    return std::nullopt;
  }
  return file;
}

bool ExampleFile::readAt(uint64_t offset, size_t length, std::vector<uint8_t>& out) const {
  out.resize(length);
  size_t done = 0;
  while (done < length) {
    const ssize_t n =
        ::pread(fd_.get(), out.data() + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // an error, or the file shrank
    done += static_cast<size_t>(n);
  }
  return true;
}

std::optional<uint64_t> ExampleFile::findFirst(const std::vector<uint8_t>& needle,
                                               uint64_t from) const {
  // An empty needle is found at `from` itself, without reading the file.
  if (needle.empty()) return from;
  std::vector<uint8_t> window;
  // consecutive windows overlap by needle.size() - 1 bytes, so no occurrence is cut
  for (uint64_t at = from; at + needle.size() <= size_; at += kSearchWindow - (needle.size() - 1)) {
    const size_t length = static_cast<size_t>(std::min<uint64_t>(kSearchWindow, size_ - at));
    if (!readAt(at, length, window)) return std::nullopt;
    auto hit = std::search(window.begin(), window.end(), needle.begin(), needle.end());
    if (hit != window.end()) return at + static_cast<uint64_t>(hit - window.begin());
    // A window shorter than kSearchWindow reaches the file's end, so no later window could hold a
    // match.
    if (length < kSearchWindow) break;
  }
  return std::nullopt;
}

}  // namespace halvick
