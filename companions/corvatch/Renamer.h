// Renames every recovered file in a folder from its content. A rename is one
// renameat2(RENAME_NOREPLACE) call, so no file is ever replaced and a stop at
// any moment leaves each file under its old or its new name; a name already
// taken (also one that differs only in letter case) gets " (2)", " (3)"...
// A file that already has its content's name keeps it, so a second run
// changes nothing.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace corvatch {

struct RenameOutcome {
  std::string failure;  // the folder could not be renamed at all
  size_t total = 0, done = 0, renamed = 0;
  bool stopped = false;
  std::vector<std::string> problems;  // files that could not be renamed, the log
  size_t kept() const { return done - renamed; }
};

// Called before each file with the files done, the total and the file's
// path inside the folder.
using RenameProgress = std::function<void(size_t done, size_t total, const std::string& current)>;

RenameOutcome RenameFolder(const std::string& folder, const std::atomic<bool>& stop,
                           const RenameProgress& progress);

// "412 files renamed, 37 kept their names", with the stop and the problems.
std::string SummaryText(const RenameOutcome& outcome);

}  // namespace corvatch
