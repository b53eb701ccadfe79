/*
 * Names are marked by inserting a fixed text; renames prefer the kernel's no-replace flag.
 */
#include "base/CutName.h"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

namespace tovrin {

namespace {

constexpr const char* kCutMark = " (cut)";

}  // namespace

bool IsCutName(const std::string& name) { return name.find(kCutMark) != std::string::npos; }

std::string CutName(const std::string& name) {
  if (IsCutName(name)) return name;
  const size_t dot = name.rfind('.');
  // A leading dot is not an extension: ".profile" becomes ".profile (cut)".
  if (dot == std::string::npos || dot == 0) return name + kCutMark;
  return name.substr(0, dot) + kCutMark + name.substr(dot);
}

int RenameNoReplace(int dirFd, const std::string& from, const std::string& to) {
  if (::renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // A plain rename is tried only when the call or its flag is unsupported, and that rename
  // replaces an existing target.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  return ::renameat(dirFd, from.c_str(), dirFd, to.c_str());
}

}  // namespace tovrin
