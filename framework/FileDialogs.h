// The open-file, select-folder and save-as dialogs. Each is modal to the
// application (other windows, timers and cooperative threads keep running)
// and gives the chosen item, or nothing when the user cancels. A test
// answers them through fw::DialogSeam.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/FolderItem.h"

namespace fw {

struct FileDialogOptions {
  std::string prompt;         // the dialog's title
  std::string actionCaption;  // empty: the dialog's own ("Open", "Choose", "Save")
  std::string cancelCaption;  // empty: the dialog's own
  // Where the dialog opens; without one, in the folder last chosen in a file
  // dialog of this run, else in the user's home folder.
  std::optional<FolderItem> initialFolder;
  std::string suggestedName;  // save-as only
  // Names of declared file types separated by ";" ("diskimage;any"); the
  // first one is the filter shown first. Empty: any file.
  std::string fileTypes;
};

std::optional<FolderItem> GetOpenFolderItem(const FileDialogOptions& options);
// The open-file dialog that takes several files at once; empty when cancelled.
std::vector<FolderItem> GetOpenFolderItems(const FileDialogOptions& options);
std::optional<FolderItem> SelectFolder(const FileDialogOptions& options);
std::optional<FolderItem> GetSaveFolderItem(const FileDialogOptions& options);

}  // namespace fw
