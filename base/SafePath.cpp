/*
 * Walks an absolute path from "/" one component at a time, each openat relative to the previous
 * O_PATH descriptor, which is then closed; ".." is refused, and a link is followed only if uid 0
 * owns it. Files and folders are then made relative to such a descriptor with O_NOFOLLOW, and new
 * ones are chowned to the SUDO_UID/SUDO_GID user when running as root.
 */
#include "base/SafePath.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrin {
namespace {

// Only a whole decimal number is taken: "1000x", an empty value or one overflowing unsigned fails.
// (unsigned)-1 is refused because chown reads it as "leave unchanged".
bool idFromEnvironment(const char* name, unsigned& id) {
  const char* text = std::getenv(name);
  if (!text || !*text) return false;
  std::string_view s(text);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), id);
  return ec == std::errc() && end == s.data() + s.size() && id != static_cast<unsigned>(-1);
}

// One step of the walk: a real folder, or a link that only root can have made.
int openComponent(int at, const std::string& name) {
  int fd = ::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // ELOOP or ENOTDIR under O_NOFOLLOW may mean the name is a symlink; fstatat then requires a link
  // owned by uid 0 before it is followed.
  if (fd >= 0 || (errno != ELOOP && errno != ENOTDIR)) return fd;
  struct stat st {};
  if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (!S_ISLNK(st.st_mode) || st.st_uid != 0) {
    errno = S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR;
    return -1;
  }
  return ::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

int OpenFolderSafely(const std::string& path, std::string& error) {
  if (path.empty() || path[0] != '/') {
    error = "not an absolute path: " + path;
    return -1;
  }
  int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  size_t at = 1;
  while (fd >= 0 && at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    std::string name = path.substr(at, slash - at);
    at = slash + 1;
    // Repeated and trailing slashes give empty names, skipped like "."; "/a//b/" opens a, then b.
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      ::close(fd);
      error = "a path with \"..\" is not taken: " + path;
      return -1;
    }
    int next = openComponent(fd, name);
    // close may change errno, and the message after the loop reads the errno of openComponent.
    int saved = errno;
    ::close(fd);
    fd = next;
    errno = saved;
  }
  if (fd < 0)
    error = path + ": " + (errno == ELOOP ? "reached through a link" : std::strerror(errno));
  return fd;
}

int CreateFileIn(int dirFd, const std::string& name) {
  int fd =
      ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0) GiveToInvokingUser(fd);
  return fd;
}

int OpenOrCreateFolderIn(int dirFd, const std::string& name) {
  bool made = ::mkdirat(dirFd, name.c_str(), 0755) == 0;
  if (!made && errno != EEXIST) return -1;
  int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 && made) GiveToInvokingUser(fd);
  return fd;
}

int OpenParentSafely(const std::string& path, std::string& name, std::string& error) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) {
    error = "not a file path: " + path;
    return -1;
  }
  name = path.substr(slash + 1);
  if (name == "." || name == "..") {
    error = "not a file path: " + path;
    return -1;
  }
  return OpenFolderSafely(slash == 0 ? "/" : path.substr(0, slash), error);
}

uid_t InvokingUser() {
  unsigned uid = 0;
  if (::geteuid() == 0 && idFromEnvironment("SUDO_UID", uid)) return static_cast<uid_t>(uid);
  return ::geteuid();
}

void GiveToInvokingUser(int fd) {
  unsigned uid = 0, gid = 0;
  if (::geteuid() != 0 || !idFromEnvironment("SUDO_UID", uid)) return;
  // Without SUDO_GID, -1 makes fchown leave the group as it is.
  if (!idFromEnvironment("SUDO_GID", gid)) gid = static_cast<unsigned>(-1);
  if (::fchown(fd, uid, gid) != 0) {
    // Left to root; the file is still written.
  }
}

}  // namespace tovrin
