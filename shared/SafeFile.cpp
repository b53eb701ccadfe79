/*
 * Reads files whole up to a size limit, and replaces files through a temporary file in the same
 * folder that is flushed and then renamed into place. Replacement holds the target, its folder,
 * the temporary file's name and descriptor, and the first error. Append and Commit share that
 * error, so once one step fails no later step runs and the temporary file is removed. ReplaceFile
 * is a single Append followed by a Commit.
 */
#include "shared/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/OpenChecked.h"
#include "base/UniqueFd.h"

namespace SafeFile {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

std::error_code writeAll(int fd, std::string_view bytes) {
  // write may take only part of the bytes, so the rest goes on the next pass; a call interrupted
  // by a signal is tried again.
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
  const tovrin::UniqueFd descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Flushing the folder makes the rename itself last on disk; a folder that cannot be opened is
  // skipped.
  if (descriptor.isOpen()) ::fsync(descriptor.get());
}

class NotRegularCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "SafeFile"; }
  std::string message(int) const override { return "it is not a regular file"; }
};

}  // namespace

std::error_code NotARegularFile() {
  static const NotRegularCategory category;
  return {1, category};
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, size_t limit,
                                         std::error_code& error) {
  error.clear();
  tovrin::CheckedOpen opened = tovrin::OpenChecked(AT_FDCWD, file, O_RDONLY, tovrin::kRegularFile);
  if (!opened.ok()) {
    error = opened.wrongKind ? NotARegularFile()
                             : std::error_code(opened.error, std::generic_category());
    return std::nullopt;
  }
  const tovrin::UniqueFd& descriptor = opened.fd;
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
    // Checked before appending, so contents never grow past limit: with a limit of 100 and 90
    // bytes already held, a read of 20 bytes fails.
    if (contents.size() + static_cast<size_t>(count) > limit) {
      error = std::make_error_code(std::errc::file_too_large);
      return std::nullopt;
    }
    contents.append(buffer, static_cast<size_t>(count));
  }
}

Replacement::Replacement(std::filesystem::path file) : file_(std::move(file)) {
  folder_ = file_.parent_path().empty() ? "." : file_.parent_path();
  // The temporary file is made in the file's own folder so the rename stays on one file system:
  // "Prefs" gives "./.Prefs.XXXXXX".
  temporary_ = (folder_ / ("." + file_.filename().string() + ".XXXXXX")).string();
  fd_ = tovrin::UniqueFd(::mkostemp(temporary_.data(), O_CLOEXEC));  // created with mode 0600
  if (!fd_.isOpen()) {
    error_ = lastError();
    // Cleared so that discard never unlinks the name that was never filled in.
    temporary_.clear();
  }
}

Replacement::~Replacement() {
  if (!committed_) discard();
}

void Replacement::discard() {
  fd_.reset();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

std::error_code Replacement::Append(std::string_view bytes) {
  if (!error_) error_ = writeAll(fd_.get(), bytes);
  return error_;
}

std::error_code Replacement::Commit() {
  if (committed_ || error_) return error_;
  // Flushed before the rename, so the file's name never points at data that is not yet on disk.
  if (::fsync(fd_.get()) != 0) error_ = lastError();
  // The close's own error counts: a delayed write error shows there.
  if (::close(fd_.release()) != 0 && !error_) error_ = lastError();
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
