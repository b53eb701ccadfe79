// Makes every shell the program starts from now on use the platform layer:
// the bundle's Platform/bin first on PATH, the platform's shell variables,
// and the device queries answered without starting a process.
#pragma once

#include <string>
#include <string_view>

#include "framework/Shell.h"

namespace Globals {

// The synchronous shell's command interceptor that answers the device
// queries (platform/DeviceQueries.h) with the stand-ins of `standInFolder`.
fw::Shell::CommandInterceptor DeviceQueryInterceptor(const std::string& standInFolder);

void InstallIntoProgramShells(std::string_view bundleContentsFolder);

}  // namespace Globals
