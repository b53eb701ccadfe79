/*
 * Implements FolderItem over std::filesystem plus Linux statx and renameat2. The path is
 * normalised at construction and after each successful move, so Name and Parent work on one form.
 * Queries swallow errors and answer false, 0 or none. Changing operations store their outcome
 * through succeeded for LastError, clearing it on success.
 */
#include "framework/FolderItem.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace fw {

namespace fs = std::filesystem;

namespace {

// Strips trailing slashes that lexically_normal keeps, but never the root: "/a/./b/" becomes
// "/a/b", and "/" stays "/".
fs::path normalised(const fs::path& path) {
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::optional<FolderItem::Date> dateOf(const statx_timestamp& stamp) {
  return FolderItem::Date(std::chrono::duration_cast<FolderItem::Date::duration>(
      std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
}

// statx can succeed without filling a requested field, such as the birth time on a file system
// that does not record it, so the mask check turns that into none.
std::optional<struct statx> statusOf(const fs::path& path, unsigned int mask) {
  struct statx status {};
  if (statx(AT_FDCWD, path.c_str(), 0, mask, &status) != 0 || !(status.stx_mask & mask))
    return std::nullopt;
  return status;
}

}  // namespace

FolderItem::FolderItem(const fs::path& path) : path_(normalised(path)) {}

FolderItem FolderItem::Child(std::string_view name) const {
  return FolderItem(path_ / fs::path(name));
}

std::optional<FolderItem> FolderItem::Parent() const {
  // The root "/" has no relative part, so it has no parent.
  if (!path_.has_relative_path()) return std::nullopt;
  return FolderItem(path_.parent_path());
}

bool FolderItem::Exists() const {
  std::error_code ignored;
  // symlink_status makes a dangling symbolic link count as existing.
  return fs::exists(fs::symlink_status(path_, ignored));
}

bool FolderItem::Directory() const {
  std::error_code ignored;
  return fs::is_directory(path_, ignored);
}

std::string FolderItem::Name() const {
  // The root has no file name, so its whole path "/" is its name.
  return path_.has_relative_path() ? path_.filename().string() : path_.string();
}

std::uint64_t FolderItem::Length() const {
  std::error_code error;
  if (!fs::is_regular_file(path_, error)) return 0;
  const auto size = fs::file_size(path_, error);
  return error ? 0 : size;
}

std::optional<FolderItem::Date> FolderItem::CreationDate() const {
  const auto status = statusOf(path_, STATX_BTIME);
  return status ? dateOf(status->stx_btime) : std::nullopt;
}

std::optional<FolderItem::Date> FolderItem::ModificationDate() const {
  const auto status = statusOf(path_, STATX_MTIME);
  return status ? dateOf(status->stx_mtime) : std::nullopt;
}

bool FolderItem::succeeded(std::error_code error) {
  lastError_ = error;
  return !error;
}

bool FolderItem::CreateAsFolder() {
  std::error_code error;
  // create_directory reports an existing folder as false with no error; file_exists gives
  // LastError a code.
  if (!fs::create_directory(path_, error) && !error)
    error = std::make_error_code(std::errc::file_exists);
  return succeeded(error);
}

bool FolderItem::Delete() {
  std::error_code error;
  if (!fs::remove(path_, error) && !error)
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  return succeeded(error);
}

bool FolderItem::MoveTo(const FolderItem& destination) {
  // Moving /a/x.txt to the existing folder /b targets /b/x.txt; to any other path, that path
  // itself.
  return moveTo(destination.Directory() ? destination.path_ / path_.filename() : destination.path_);
}

bool FolderItem::moveTo(const fs::path& target) {
  int result = renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  // Without no-replace support, the target is checked first and plain rename is used only when
  // nothing is there.
  if (result != 0 && errno == EINVAL) {  // a file system without RENAME_NOREPLACE
    std::error_code ignored;
    if (fs::exists(fs::symlink_status(target, ignored))) {
      errno = EEXIST;
    } else {
      result = rename(path_.c_str(), target.c_str());
    }
  }
  if (result != 0) return succeeded(std::error_code(errno, std::generic_category()));
  // The item follows the file only after a successful move.
  path_ = normalised(target);
  return succeeded({});
}

bool FolderItem::Rename(std::string_view newName) {
  // Only a single path component other than "." and ".." is a valid new name.
  if (newName.empty() || newName.find('/') != std::string_view::npos || newName == "." ||
      newName == "..")
    return succeeded(std::make_error_code(std::errc::invalid_argument));
  const auto parent = Parent();
  if (!parent) return succeeded(std::make_error_code(std::errc::invalid_argument));
  return moveTo(parent->path_ / fs::path(newName));
}

}  // namespace fw
