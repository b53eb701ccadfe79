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
// Inside a cooperative thread the answer is made on a thread of its own
// while the event loop goes on (framework/OffThread.h): reading what a busy
// device holds may take seconds.
fw::Shell::CommandInterceptor DeviceQueryInterceptor(const std::string& standInFolder);

void InstallIntoProgramShells(std::string_view bundleContentsFolder);

}  // namespace Globals
