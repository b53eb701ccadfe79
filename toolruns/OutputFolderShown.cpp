/*
 * Opens a run's output folder through its Launch call; when that fails, one message naming the
 * folder's path is both logged and shown in a dialog.
 */
#include "toolruns/OutputFolderShown.h"

#include "base/LocalizedString.h"
#include "shared/DialogFunctions.h"
#include "shared/LogModule.h"

namespace toolruns {

void ShowOutputFolder(const fw::FolderItem& folder) {
  // A successful launch returns here, so nothing is logged or shown.
  if (folder.Launch(true)) return;
  const std::string message = kText_FolderNotShown(folder.POSIXPath());
  LogModule::Application_Log(message);
  gDialogFunctions::Global_Dialog(message);
}

std::string kText_FolderNotShown(const std::string& path) {
  return Localization::FillPlaceholders(
      Localization::GetLocalizedString(
          "RunEndingTexts.kText_FolderNotShown",
          "No file manager could be started to show the recovered files. They are in the "
          "folder \"%1\"."),
      {path});
}

}  // namespace toolruns
