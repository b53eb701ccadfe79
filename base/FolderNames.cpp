/*
 * Both entry points reduce to one open descriptor, which namesOf turns into a sorted listing.
 */
#include "base/FolderNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "base/UniqueFd.h"

namespace tovrin {

namespace {

// Reads and closes the listing.
std::vector<std::string> namesOf(UniqueFd listing) {
  std::vector<std::string> names;
  DIR* dir = listing.isOpen() ? fdopendir(listing.get()) : nullptr;
  if (!dir) return names;
  listing.release();  // closedir closes it
  // The duplicate shares its offset with the caller's descriptor, which may already have been
  // read, so the listing starts over.
  rewinddir(dir);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// dup lets the caller keep its descriptor.
std::vector<std::string> NamesIn(int folderFd) { return namesOf(UniqueFd(dup(folderFd))); }

std::vector<std::string> ListFolder(const std::string& path) {
  return namesOf(UniqueFd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
}

}  // namespace tovrin
