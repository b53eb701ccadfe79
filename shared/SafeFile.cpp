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
  // Closes now and reports the close's own error (a delayed write error shows here).
  std::error_code close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? std::error_code() : lastError();
  }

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

std::error_code writeTemporary(Descriptor& temporary, std::string_view bytes) {
  if (std::error_code error = writeAll(temporary.get(), bytes)) return error;
  if (::fsync(temporary.get()) != 0) return lastError();
  return temporary.close();
}

void syncFolder(const std::filesystem::path& folder) {
  Descriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (descriptor.get() >= 0) ::fsync(descriptor.get());
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, size_t limit, std::error_code& error) {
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

std::error_code ReplaceFile(const std::filesystem::path& file, std::string_view bytes) {
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  Descriptor temporary(::mkostemp(pattern.data(), O_CLOEXEC));  // created with mode 0600
  if (temporary.get() < 0) return lastError();
  std::error_code error = writeTemporary(temporary, bytes);
  if (!error && ::rename(pattern.c_str(), file.c_str()) != 0) error = lastError();
  if (error) {
    ::unlink(pattern.c_str());
    return error;
  }
  syncFolder(folder);
  return {};
}

}  // namespace SafeFile
