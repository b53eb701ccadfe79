// What every shell the program starts needs from the platform layer: the
// bundle's Platform/bin first on its PATH (so `ioreg`, `diskutil`, `disktool`,
// `hdid` and `mount` are ours) and BLOCK_SIZE=512, so that the system's `df`
// counts in 512-byte blocks. shared/ProgramShells.h puts them into the shells.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// "<bundle>/Contents/Platform/bin" for the bundle's Contents folder.
std::string PlatformBinFolder(std::string_view bundleContentsFolder);

// Variables to set in each shell, besides the PATH prefix.
std::vector<std::pair<std::string, std::string>> ShellVariables();

}  // namespace platform
