#include "shared/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace SafeFile {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// Closes the descriptor when the holder goes away.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::error_code writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return {};
}

void syncFolder(const std::filesystem::path& folder) {
  Descriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (descriptor.get() >= 0) ::fsync(descriptor.get());
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, size_t limit,
                                         std::error_code& error) {
  error.clear();
  Descriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (descriptor.get() < 0) {
    error = lastError();
    return std::nullopt;
  }
  std::string contents;
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(descriptor.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      error = lastError();
      return std::nullopt;
    }
    if (count == 0) return contents;
    if (contents.size() + static_cast<size_t>(count) > limit) {
      error = std::make_error_code(std::errc::file_too_large);
      return std::nullopt;
    }
    contents.append(buffer, static_cast<size_t>(count));
  }
}

Replacement::Replacement(std::filesystem::path file) : file_(std::move(file)) {
  folder_ = file_.parent_path().empty() ? "." : file_.parent_path();
  temporary_ = (folder_ / ("." + file_.filename().string() + ".XXXXXX")).string();
  fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);  // created with mode 0600
  if (fd_ < 0) {
    error_ = lastError();
    temporary_.clear();
  }
}

Replacement::~Replacement() {
  if (!committed_) discard();
}

void Replacement::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

std::error_code Replacement::Append(std::string_view bytes) {
  if (!error_) error_ = writeAll(fd_, bytes);
  return error_;
}

std::error_code Replacement::Commit() {
  if (committed_ || error_) return error_;
  if (::fsync(fd_) != 0) error_ = lastError();
  // The close's own error counts: a delayed write error shows there.
  if (::close(fd_) != 0 && !error_) error_ = lastError();
  fd_ = -1;
  if (!error_ && ::rename(temporary_.c_str(), file_.c_str()) != 0) error_ = lastError();
  if (error_) {
    discard();
    return error_;
  }
  committed_ = true;
  syncFolder(folder_);
  return {};
}

std::error_code ReplaceFile(const std::filesystem::path& file, std::string_view bytes) {
  Replacement replacement(file);
  replacement.Append(bytes);
  return replacement.Commit();
}

}  // namespace SafeFile
