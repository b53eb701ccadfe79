// "path.txt" in the private temporary folder: writing, reading, and the check
// that the folder is ours alone.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "HandOver.h"
#include "shared/SafeFile.h"

namespace handover {

namespace {

// One escaped line of the longest path the system takes, with room to spare.
constexpr size_t kMaxFileSize = 64 * 1024;

// Names the handover::Error codes; a value outside the enum falls out of the switch, which has no
// default, to the generic text.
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

// One static instance, so every error_code built by make_error_code refers to the same category
// object and compares equal to the enum values.
const std::error_category& ErrorCategory() {
  static const Category category;
  return category;
}

std::error_code make_error_code(Error error) { return {static_cast<int>(error), ErrorCategory()}; }

std::error_code CheckPrivateFolder(const std::filesystem::path& folder) {
  struct stat status {};
  // lstat, not stat: a symbolic link to a folder is judged as the link itself, fails S_ISDIR and
  // so counts as not private. A missing folder passes its errno through.
  if (::lstat(folder.c_str(), &status) != 0) return {errno, std::generic_category()};
  // The mask 07777 keeps the setuid, setgid and sticky bits, so a folder with mode 1700 is
  // refused, just as one with 0750 is.
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 07777) != 0700)
    return Error::FolderNotPrivate;
  return {};
}

std::error_code WritePath(const std::filesystem::path& folder, std::string_view path,
                          std::string_view shownName) {
  // Checked before the folder, so an empty, relative or NUL-holding path gives NotAbsolutePath
  // even when the folder is not private.
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos)
    return Error::NotAbsolutePath;
  if (std::error_code error = CheckPrivateFolder(folder)) return error;
  std::string lines = EncodePath(path) + '\n';
  // An empty shown name writes no second line. The reader refuses an empty second line, so the two
  // sides agree.
  if (!shownName.empty()) lines += EncodePath(shownName) + '\n';
  return SafeFile::ReplaceFile(folder / kFileName, lines);
}

std::optional<Item> ReadItem(const std::filesystem::path& folder, std::error_code& error) {
  error = CheckPrivateFolder(folder);
  if (error) return std::nullopt;
  const std::optional<std::string> contents =
      SafeFile::ReadWholeFile(folder / kFileName, kMaxFileSize, error);
  if (!contents) return std::nullopt;
  // One or two lines, each ended by LF (the escaped form holds none of its own).
  const std::string_view text(*contents);
  // For "/a\nb\n", first is 2 and second is 4, the last index, so the text is whole lines. "/a\nb"
  // lacks the final LF and "/a\nb\nc\n" has its second LF before the end, so both are refused.
  // With no LF at all, second stays npos and the trailing-LF test fails.
  const size_t first = text.find('\n');
  const size_t second = first == std::string_view::npos ? first : text.find('\n', first + 1);
  const bool wholeLines = !text.empty() && text.back() == '\n' &&
                          (second == std::string_view::npos || second == text.size() - 1);
  // name starts as an empty string, so a one-line file hands over "" as its shown name. path stays
  // nullopt unless the lines are whole.
  std::optional<std::string> path, name = std::string();
  if (wholeLines) {
    path = DecodePath(text.substr(0, first));
    // A second line is never empty: the writer leaves it out instead.
    if (first + 1 < text.size()) name = DecodeLine(text.substr(first + 1, text.size() - first - 2));
    // "/a\n\n" decodes its second line to "", which the writer never produces, so it is refused as
    // malformed.
    if (name && name->empty() && first + 1 < text.size()) name.reset();
  }
  if (!path || !name) {
    error = Error::MalformedLine;
    return std::nullopt;
  }
  return Item{*std::move(path), *std::move(name)};
}

std::optional<std::string> ReadPath(const std::filesystem::path& folder, std::error_code& error) {
  std::optional<Item> item = ReadItem(folder, error);
  if (!item) return std::nullopt;
  return std::move(item->path);
}

std::vector<std::string> LaunchArguments(const std::filesystem::path& folder) {
  return {std::string(kFolderOption), folder.string(), std::string(kOwnerOption),
          std::to_string(::getpid())};
}

namespace {

// The value that follows `option` on the command line.
const char* optionValue(std::string_view option, int argc, const char* const* argv) {
  // at + 1 < argc makes sure a value follows, so an option given last is ignored; the first
  // occurrence wins.
  for (int at = 1; at + 1 < argc; ++at)
    if (option == argv[at]) return argv[at + 1];
  return nullptr;
}

}  // namespace

std::optional<std::filesystem::path> FolderFromArguments(int argc, const char* const* argv) {
  const char* folder = optionValue(kFolderOption, argc, argv);
  if (!folder) return std::nullopt;
  return std::filesystem::path(folder);
}

std::optional<int> OwnerFromArguments(int argc, const char* const* argv) {
  const char* owner = optionValue(kOwnerOption, argc, argv);
  if (!owner) return std::nullopt;
  int pid = 0;
  const char* end = owner + std::strlen(owner);
  const auto [at, error] = std::from_chars(owner, end, pid);
  // from_chars accepts a leading minus and stops at the first non-digit. So at != end refuses
  // "12x", and pid <= 1 refuses 0, 1 and negatives. An empty value, or one beyond int, fails with
  // an error.
  if (error != std::errc() || at != end || pid <= 1) return std::nullopt;
  return pid;
}

}  // namespace handover
