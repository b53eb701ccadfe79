// Whole-file reading and replacing for files that must not be lost.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace SafeFile {

// The whole file, or nothing with `error` set when it cannot be opened or read
// or is larger than `limit` bytes (EFBIG); nothing larger is ever allocated.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, size_t limit, std::error_code& error);

// Writes `bytes` to a new temporary file (mode 0600) in the file's folder,
// flushes it to disk and renames it over `file`. On any failure the temporary
// file is removed, `file` is left exactly as it was and the error is returned.
std::error_code ReplaceFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace SafeFile
