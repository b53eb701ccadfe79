#include "shared/ProgramShells.h"

#include <cstdlib>
#include <exception>
#include <memory>

#include "framework/OffThread.h"
#include "framework/ShellEnvironment.h"
#include "platform/DeviceQueries.h"
#include "platform/ShellSetup.h"

namespace Globals {

fw::Shell::CommandInterceptor DeviceQueryInterceptor(const std::string& standInFolder) {
  return [standInFolder](std::string_view command, const fw::ShellEnvironment& environment)
             -> std::optional<fw::Shell::CommandAnswer> {
    // An answer may read a device, which a run keeps busy: off the event loop.
    const auto answer = std::make_shared<std::optional<platform::QueryAnswer>>();
    fw::WaitOffThread([answer, line = std::string(command), variables = environment.Variables(),
                       standInFolder] {
      try {
        *answer = platform::AnswerDeviceQuery(line, variables, standInFolder);
      } catch (const std::exception&) {
        // not answered: the shell runs the line
      }
    });
    if (!*answer) return std::nullopt;
    return fw::Shell::CommandAnswer(std::move((*answer)->output), (*answer)->exitCode);
  };
}

void InstallIntoProgramShells(std::string_view bundleContentsFolder) {
  const std::string standIns = platform::PlatformBinFolder(bundleContentsFolder);
  fw::ShellEnvironment::prependPath(standIns);
  // Shells inherit the program's environment, so the variables go there.
  for (const auto& [name, value] : platform::ShellVariables())
    ::setenv(name.c_str(), value.c_str(), 1);
  fw::Shell::setCommandInterceptor(DeviceQueryInterceptor(standIns));
}

}  // namespace Globals
