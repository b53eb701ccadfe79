// The files in a folder and its subfolders, found without following a link
// and without leaving the folder's file system, and the folders opened again
// one component at a time the same way.
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace corvatch {

// The name of the log that a run leaves in the folder; never itself renamed.
inline constexpr const char* kLogName = "Renamed files.txt";

struct FolderFiles {
  std::string relative;            // "" for the folder itself, else "a/b"
  std::vector<std::string> files;  // regular files, hidden ones left out
};

// The folder at `path` as a descriptor; -1 with errno set (a link is refused).
int OpenFolder(const std::string& path);
// The subfolder `relative` of `rootFd`; -1 with errno set.
int OpenSubfolder(int rootFd, const std::string& relative);

// Every folder with its files, in a stable order; stops early when `stop` is set.
std::vector<FolderFiles> CollectFiles(int rootFd, const std::atomic<bool>& stop);

}  // namespace corvatch
