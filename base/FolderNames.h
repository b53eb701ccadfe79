// The names a folder holds, hidden ones included, without "." and "..",
// sorted; empty when the folder cannot be read.
#pragma once

#include <string>
#include <vector>

namespace tovrin {

// The folder open at `folderFd`, which stays open.
std::vector<std::string> NamesIn(int folderFd);
// The folder at `path`.
std::vector<std::string> ListFolder(const std::string& path);

}  // namespace tovrin
