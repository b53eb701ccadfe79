/*
 * Opens folders without following links and gathers the regular files of a tree, folder by folder.
 * OpenFolder opens the root the user named, and CollectFiles walks it depth first from that
 * descriptor. OpenSubfolder later reopens any collected folder by its relative path, one component
 * at a time, starting from the root's descriptor.
 */
#include "FolderWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/FolderNames.h"
#include "base/UniqueFd.h"

namespace corvatch {
namespace {

// The folder at depth 64 is still listed, but its subfolders are not entered, which bounds the
// recursion.
constexpr int kMaxDepth = 64;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

void collect(int folderFd, const std::string& relative, dev_t device, int depth,
             const std::atomic<bool>& stop, std::vector<FolderFiles>& folders) {
  FolderFiles here{relative, {}};
  std::vector<std::string> subfolders;
  for (const std::string& name : tovrin::NamesIn(folderFd)) {
    // Hidden names are skipped at every level, and the log named kLogName only at the root, where
    // relative is empty.
    if (name.starts_with('.') || (relative.empty() && name == kLogName)) continue;
    struct stat status {};
    if (fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(status.st_mode)) here.files.push_back(name);
    // Only folders on the root's device are entered, so the walk stays within one file system;
    // because of AT_SYMLINK_NOFOLLOW, a link is never seen as a folder or a file.
    if (S_ISDIR(status.st_mode) && status.st_dev == device && depth < kMaxDepth)
      subfolders.push_back(name);
  }
  // Each parent is appended before its children; a stop request ends the walk before the next
  // subfolder is opened.
  folders.push_back(std::move(here));
  for (const std::string& name : subfolders) {
    if (stop) return;
    const tovrin::UniqueFd sub(openat(folderFd, name.c_str(), kFolderFlags));
    if (sub.isOpen())
      collect(sub.get(), relative.empty() ? name : relative + "/" + name, device, depth + 1, stop,
              folders);
  }
}

}  // namespace

int OpenFolder(const std::string& path) {
  // the folder itself is named by the user; a link in its last component is refused
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  return open(trimmed.c_str(), kFolderFlags);
}

int OpenSubfolder(int rootFd, const std::string& relative) {
  tovrin::UniqueFd current(dup(rootFd));
  size_t from = 0;
  while (current.isOpen() && from < relative.size()) {
    const size_t slash = std::min(relative.find('/', from), relative.size());
    const std::string part = relative.substr(from, slash - from);
    tovrin::UniqueFd next(openat(current.get(), part.c_str(), kFolderFlags));
    // Moving into current closes the previous descriptor, and that close may change errno, so the
    // open's errno is restored for the caller.
    const int saved = errno;  // the open's, not the close's
    current = std::move(next);
    errno = saved;
    from = slash + 1;
  }
  return current.release();
}

std::vector<FolderFiles> CollectFiles(int rootFd, const std::atomic<bool>& stop) {
  std::vector<FolderFiles> folders;
  struct stat status {};
  if (fstat(rootFd, &status) == 0) collect(rootFd, "", status.st_dev, 0, stop, folders);
  return folders;
}

}  // namespace corvatch
