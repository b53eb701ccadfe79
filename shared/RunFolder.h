// The private folder of one run of the program, for its temporary files
// (previews, the hand-over file) and for the companions it launches.
//
// It is <parent>/Tovrin-<pid>-XXXXXX, mode 0700, where the parent is
// $XDG_RUNTIME_DIR/Tovrin when $XDG_RUNTIME_DIR is the user's private folder,
// else the system's temporary folder. Each run has a folder of its own, so two
// copies of the program never remove each other's files; the folder goes when
// the run ends, and one left by a run that died is removed by the next start.
#pragma once

#include <filesystem>
#include <optional>

namespace RunFolder {

// Where the runs' folders go; nullopt when no usable folder exists.
std::optional<std::filesystem::path> Parent();

// Removes the folders in `parent` of runs whose process is gone, then makes
// this run's folder there; nullopt when it cannot be made.
std::optional<std::filesystem::path> Make(const std::filesystem::path& parent);

// The process id of the run that made `folder`, when it is a run's folder
// (a real folder of this user's, named as Make names them).
std::optional<int> OwnerOf(const std::filesystem::path& folder);

}  // namespace RunFolder
