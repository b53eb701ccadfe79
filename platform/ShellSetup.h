// What every shell the program starts needs from the platform layer: the
// bundle's Platform/bin first on its PATH (so `ioreg`, `diskutil`, `disktool`,
// `hdid` and `mount` are ours) and BLOCK_SIZE=512, so that the system's `df`
// counts in 512-byte blocks.
#pragma once

#include "framework/Shell.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// "<bundle>/Contents/Platform/bin" for the bundle's Contents folder.
std::string PlatformBinFolder(std::string_view bundleContentsFolder);

// Variables to set in each shell, besides the PATH prefix.
std::vector<std::pair<std::string, std::string>> ShellVariables();

// The synchronous shell's command interceptor that answers the device
// queries (DeviceQueries.h) with the stand-ins of `standInFolder`.
fw::Shell::CommandInterceptor DeviceQueryInterceptor(const std::string& standInFolder);

// Makes every shell the program starts from now on use the platform layer:
// the bundle's Platform/bin first on PATH, the variables above, and the
// device queries answered without starting a process.
void InstallIntoProgramShells(std::string_view bundleContentsFolder);

}  // namespace platform
