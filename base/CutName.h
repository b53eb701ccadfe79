// The name a file that is not whole goes by, in every mode that writes found
// files: " (cut)" before the extension of "File12.jpg" ("File12 (cut).jpg"),
// at the end of a name without one. A file is written under this name and
// takes its own only once it is whole, so that a run ended at any moment
// leaves nothing that looks complete and is not.
#pragma once

#include <string>

namespace tovrin {

std::string CutName(const std::string& name);
// Whether a name says its file is not whole.
bool IsCutName(const std::string& name);

// Renames `from` to `to` inside the folder `dirFd` without replacing a file
// of the new name where the file system can say so; elsewhere (FAT) a plain
// rename. 0, or -1 with errno set.
int RenameNoReplace(int dirFd, const std::string& from, const std::string& to);

}  // namespace tovrin
