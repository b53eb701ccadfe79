/*
 * Bounded readers over plain file descriptors. ReadTextFile gathers the bytes, ReadAttribute keeps
 * the trimmed first line and ReadNumber parses that line; the two predicates test whether a path
 * exists and whether it opens for reading.
 */
#include "platform/FileReading.h"

#include "base/Text.h"
#include "base/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace platform {

// Plain descriptor reads: the device watcher reads a few hundred small sysfs
// files at every tick, and a stream's set-up costs more than the read.
std::optional<std::string> ReadTextFile(const std::string& path, size_t limit) {
  const tovrin::UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.isOpen()) return std::nullopt;
  std::string text;
  char buffer[8192];
  // Each read asks only for what still fits, so the text never exceeds limit. An interrupted read
  // is retried. A read error after the open ends the loop and returns what was gathered so far,
  // not nullopt.
  while (text.size() < limit) {
    const ssize_t got = read(file.get(), buffer, std::min(sizeof buffer, limit - text.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

std::string ReadAttribute(const std::string& path) {
  const auto text = ReadTextFile(path, 4096);
  if (!text) return "";
  // When there is no newline, find gives npos and substr keeps the whole text.
  return tovrin::Trim(text->substr(0, text->find('\n')));
}

std::optional<uint64_t> ReadNumber(const std::string& path) {
  const std::string text = ReadAttribute(path);
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole line must be digits, so "12 kB", "-1" or a value too large for uint64_t gives
  // nullopt.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool PathExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

bool CanRead(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a node whose open would block.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace platform
