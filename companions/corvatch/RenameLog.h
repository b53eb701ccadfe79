// "Renamed files.txt" in the renamed folder: one line "old → new" per
// rename, written as soon as the rename is done, so a run that is stopped or
// killed still leaves the list of what it did.
#pragma once

#include <string>

#include "base/UniqueFd.h"

namespace corvatch {

class RenameLog {
 public:
  explicit RenameLog(int rootFd) : rootFd_(rootFd) {}

  // Adds one line; the log is created by the first. False (with error())
  // when it cannot be written.
  bool Add(const std::string& oldName, const std::string& newName);
  const std::string& error() const { return error_; }

 private:
  int rootFd_;
  tovrin::UniqueFd fd_;
  std::string error_;
};

}  // namespace corvatch
