#include "RenameLog.h"

#include "FolderWalk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvatch {
namespace {

// Names read from the disk may hold line breaks or other control bytes;
// they must not break the log's one-line-per-rename form.
std::string printable(const std::string& name) {
  std::string text = name;
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

}  // namespace

bool RenameLog::Add(const std::string& oldName, const std::string& newName) {
  if (!error_.empty()) return false;
  if (!fd_.isOpen())
    fd_ = tovrin::UniqueFd(
        openat(rootFd_, kLogName, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
  const std::string line = printable(oldName) + " \u2192 " + printable(newName) + "\n";
  if (fd_.isOpen() &&
      write(fd_.get(), line.data(), line.size()) == static_cast<ssize_t>(line.size()))
    return true;
  error_ = std::string("\"") + kLogName +
           "\" could not be written: " + std::strerror(errno ? errno : ENOSPC);
  return false;
}

}  // namespace corvatch
