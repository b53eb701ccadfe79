// Whole-file reading and replacing for files that must not be lost.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/UniqueFd.h"

namespace SafeFile {

// The whole file, or nothing with `error` set when it cannot be opened or read,
// is no regular file (NotARegularFile), or is larger than `limit` bytes
// (EFBIG); nothing larger is ever allocated. The open never waits: a FIFO or
// a device in the file's place is refused at once. Every file the program
// reads on its own goes through here.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, size_t limit,
                                         std::error_code& error);

// The error of a path that names something else than a regular file.
std::error_code NotARegularFile();

// A file written piece by piece that replaces `file` only when committed: the
// pieces go to a new temporary file (mode 0600) in the file's folder, and
// Commit flushes it to disk and renames it over `file`. Until then `file` is
// left exactly as it was; a replacement that is dropped uncommitted (or whose
// commit fails) removes its temporary file.
class Replacement {
 public:
  explicit Replacement(std::filesystem::path file);
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // The error of creating the temporary file; Append and Commit repeat it.
  std::error_code Error() const { return error_; }
  // Every byte written, or the error (the first one is kept).
  std::error_code Append(std::string_view bytes);
  std::error_code Commit();

 private:
  void discard();

  std::filesystem::path file_;
  std::filesystem::path folder_;
  std::string temporary_;
  tovrin::UniqueFd fd_;
  bool committed_ = false;
  std::error_code error_;
};

// Writes `bytes` to a new temporary file (mode 0600) in the file's folder,
// flushes it to disk and renames it over `file`. On any failure the temporary
// file is removed, `file` is left exactly as it was and the error is returned.
std::error_code ReplaceFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace SafeFile
