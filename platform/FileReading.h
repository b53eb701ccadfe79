// Small, bounded readers for the text files the platform layer looks at
// (sysfs attributes, the udev database, the mount table).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The whole file, at most `limit` bytes; nullopt when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path, size_t limit = 1 << 20);

// First line of a sysfs attribute, blanks trimmed; "" when absent.
std::string ReadAttribute(const std::string& path);
// The attribute as an unsigned number; nullopt when absent or not a number.
std::optional<uint64_t> ReadNumber(const std::string& path);

bool PathExists(const std::string& path);

// True when the file or device may be opened for reading.
bool CanRead(const std::string& path);

}  // namespace platform
