// Makes every shell the program starts from now on use the platform layer:
// the bundle's Platform/bin first on PATH, the platform's shell variables,
// and the device-node listings answered from the name map without starting
// a process.
#pragma once

#include <string_view>

namespace Globals {

void InstallIntoProgramShells(std::string_view bundleContentsFolder);

}  // namespace Globals
