// "path.txt" in the private temporary folder: writing, reading, and the check
// that the folder is ours alone.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "HandOver.h"
#include "shared/SafeFile.h"

namespace handover {

namespace {

// One escaped line of the longest path the system takes, with room to spare.
constexpr size_t kMaxFileSize = 64 * 1024;

class Category : public std::error_category {
 public:
  const char* name() const noexcept override { return "handover"; }
  std::string message(int value) const override {
    switch (static_cast<Error>(value)) {
      case Error::FolderNotPrivate:
        return "the hand-over folder is not a private folder of this user";
      case Error::NotAbsolutePath:
        return "the handed-over path is not an absolute path";
      case Error::MalformedLine:
        return "the hand-over file does not hold one path line";
    }
    return "unknown hand-over error";
  }
};

}  // namespace

const std::error_category& ErrorCategory() {
  static const Category category;
  return category;
}

std::error_code make_error_code(Error error) { return {static_cast<int>(error), ErrorCategory()}; }

std::error_code CheckPrivateFolder(const std::filesystem::path& folder) {
  struct stat status {};
  if (::lstat(folder.c_str(), &status) != 0) return {errno, std::generic_category()};
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 07777) != 0700)
    return Error::FolderNotPrivate;
  return {};
}

std::error_code WritePath(const std::filesystem::path& folder, std::string_view path) {
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos)
    return Error::NotAbsolutePath;
  if (std::error_code error = CheckPrivateFolder(folder)) return error;
  return SafeFile::ReplaceFile(folder / kFileName, EncodePath(path) + '\n');
}

std::optional<std::string> ReadPath(const std::filesystem::path& folder, std::error_code& error) {
  error = CheckPrivateFolder(folder);
  if (error) return std::nullopt;
  const std::optional<std::string> contents =
      SafeFile::ReadWholeFile(folder / kFileName, kMaxFileSize, error);
  if (!contents) return std::nullopt;
  // Exactly one line: the escaped form holds no LF, so the only one ends the file.
  std::optional<std::string> path;
  if (!contents->empty() && contents->find('\n') == contents->size() - 1)
    path = DecodePath(std::string_view(*contents).substr(0, contents->size() - 1));
  if (!path) error = Error::MalformedLine;
  return path;
}

std::vector<std::string> LaunchArguments(const std::filesystem::path& folder) {
  return {std::string(kFolderOption), folder.string()};
}

std::optional<std::filesystem::path> FolderFromArguments(int argc, const char* const* argv) {
  for (int at = 1; at + 1 < argc; ++at)
    if (kFolderOption == argv[at]) return std::filesystem::path(argv[at + 1]);
  return std::nullopt;
}

}  // namespace handover
