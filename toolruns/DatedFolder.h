// The new folder that a run writes its files into: its name, a caption
// ("Salvage", "Undelete"), a blank and the day's date in the user's long form,
// with "/" and ":" (which no folder name may hold) made "_"; and its making
// inside the folder the user chose.
#pragma once

#include <sys/types.h>

#include <QDate>

#include <string>

namespace toolruns {

std::string DatedFolderName(const std::string& caption, const QDate& date);

// The dated folder as made: `path` is what the tools are handed; `error`
// says why nothing usable was made.
struct MadeFolder {
  std::string path;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Makes the folder `name` inside the chosen folder, whose real path (no link
// in it) is `chosenPath`. The chosen folder is opened without following a
// link and the new folder is made relative to that descriptor, then checked:
// a folder, owned by this user, not a link. The path handed on is
// `chosenPath` + "/" + `name`, never resolved again: a folder swapped for a
// link afterwards is then seen by the tools' own rule of no link made by
// another user in the path.
//
// The folder is made 0700: the recovered files in it came from a device that
// only root could read, and they stay the user's alone, whatever mode the
// tools give them.
inline constexpr mode_t kDatedFolderMode = 0700;
MadeFolder MakeDatedFolder(const std::string& chosenPath, const std::string& name);

// At a run's end: removes the folders inside the dated folder `path` that
// hold no file (the folder of a kind whose file did not fit), and the dated
// folder itself when nothing is left in it, so that a run that saved nothing
// leaves nothing. Only empty folders are removed; links are not followed.
// Whether the dated folder is still there.
bool RemoveEmptyFolders(const std::string& path);

}  // namespace toolruns
