#include "platform/ShellSetup.h"

#include <cstdlib>

#include "framework/Shell.h"
#include "framework/ShellEnvironment.h"
#include "platform/DeviceQueries.h"

namespace platform {

std::string PlatformBinFolder(std::string_view bundleContentsFolder) {
  std::string folder(bundleContentsFolder);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + "/Platform/bin";
}

std::vector<std::pair<std::string, std::string>> ShellVariables() {
  return {{"BLOCK_SIZE", "512"}};
}

fw::Shell::CommandInterceptor DeviceQueryInterceptor(const std::string& standInFolder) {
  return [standInFolder](std::string_view command, const fw::ShellEnvironment& environment)
             -> std::optional<fw::Shell::CommandAnswer> {
    auto answer = AnswerDeviceQuery(command, environment.Variables(), standInFolder);
    if (!answer) return std::nullopt;
    return fw::Shell::CommandAnswer(std::move(answer->output), answer->exitCode);
  };
}

void InstallIntoProgramShells(std::string_view bundleContentsFolder) {
  fw::ShellEnvironment::prependPath(PlatformBinFolder(bundleContentsFolder));
  // Shells inherit the program's environment, so the variables go there.
  for (const auto& [name, value] : ShellVariables()) ::setenv(name.c_str(), value.c_str(), 1);
  fw::Shell::setCommandInterceptor(
      DeviceQueryInterceptor(PlatformBinFolder(bundleContentsFolder)));
}

}  // namespace platform
