// The end of a run that wrote files: its output folder opened for the user
// by the desktop's file manager, or, where none answers (a bare X server, a
// desktop without one), the user told where the folder is.
#pragma once

#include <string>

#include "framework/FolderItem.h"

namespace toolruns {

void ShowOutputFolder(const fw::FolderItem& folder);

// What the user is told where no file manager opened the folder.
std::string kText_FolderNotShown(const std::string& path);

}  // namespace toolruns
