#include "shared/ProgramShells.h"

#include <cstdlib>

#include "framework/Shell.h"
#include "framework/ShellEnvironment.h"
#include "platform/DeviceListing.h"
#include "platform/ShellSetup.h"

namespace Globals {

void InstallIntoProgramShells(std::string_view bundleContentsFolder) {
  fw::ShellEnvironment::prependPath(platform::PlatformBinFolder(bundleContentsFolder));
  // Shells inherit the program's environment, so the variables go there.
  for (const auto& [name, value] : platform::ShellVariables())
    ::setenv(name.c_str(), value.c_str(), 1);
  fw::Shell::setCommandInterceptor(
      [](std::string_view command) { return platform::AnswerDeviceListing(command); });
}

}  // namespace Globals
