// PellmarFunctions: handing work to the previewer Lumbrey and the renamer
// Corvatch, and keeping the temporary folder clean. The program writes the
// item's path into "path.txt" in its private temporary folder
// (companions/handover/HandOver.h) and launches the companion with that
// folder; a previewer already running there is only told "show" on its
// socket, which spares the launch. Preview files (names beginning
// "789012347891") live in the same folder.
#pragma once

#include <string>
#include <string_view>

#include "framework/FolderItem.h"

namespace PellmarFunctions {

inline constexpr std::string_view kPreviewFilePrefix = "789012347891";
inline constexpr std::string_view kPreviewerBundle = "Lumbrey.app";
inline constexpr std::string_view kRenamerBundle = "Corvatch.app";

// Hands the extracted file to the previewer, and tells the running one to
// show it or else launches it; the previewer
// shows it by `shownName` (the found file's name and type), not by its
// temporary name. Nothing happens without a temporary folder or when the
// hand-over file cannot be written.
void Salvage_ShowPreview(const fw::FolderItem& file, const std::string& shownName);

// Hands the output folder to the renamer and launches it. True only when the
// renamer has the folder: the hand-over file was written and the renamer
// started; the caller opens the folder itself otherwise.
bool Salvage_RenameFiles(const fw::FolderItem& folder);

// Starts both companions ahead of any work, with no hand-over in place: an
// old "path.txt" is deleted, or set aside under a unique name when it cannot
// be deleted (the clean-up removes it later).
void Salvage_PrelaunchVarnApps();

// Removes every preview file, the hand-over file and any set-aside hand-over
// file from the temporary folder; a removal that fails is ignored.
void Salvage_RemovePreview();

// Launch the previewer or the renamer with the temporary folder; true when started.
bool Salvage_LaunchPreview();
bool Salvage_LaunchRenamer();

}  // namespace PellmarFunctions
