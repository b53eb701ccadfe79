// The companion applications as the quick-recovery window uses them: the
// previewer and renamer started ahead of time when a window opens, and the
// renamer handed the output folder at the end of a run. A test replaces them
// so that nothing is launched.
#pragma once

#include <functional>

#include "framework/FolderItem.h"

namespace quickrecovery {

struct CompanionCalls {
  std::function<void()> prelaunch;
  // True only when the renamer has the folder.
  std::function<bool(const fw::FolderItem& folder)> renameFiles;
};

// The calls in use; by default the salvage support module's.
CompanionCalls& Companions();

}  // namespace quickrecovery
