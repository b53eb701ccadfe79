#include "platform/ShellSetup.h"

#include <cstdlib>

#include "framework/Shell.h"
#include "framework/ShellEnvironment.h"
#include "platform/DeviceListing.h"

namespace platform {

std::string PlatformBinFolder(std::string_view bundleContentsFolder) {
  std::string folder(bundleContentsFolder);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + "/Platform/bin";
}

std::vector<std::pair<std::string, std::string>> ShellVariables() {
  return {{"BLOCK_SIZE", "512"}};
}

void InstallIntoProgramShells(std::string_view bundleContentsFolder) {
  fw::ShellEnvironment::prependPath(PlatformBinFolder(bundleContentsFolder));
  // Shells inherit the program's environment, so the variables go there.
  for (const auto& [name, value] : ShellVariables()) ::setenv(name.c_str(), value.c_str(), 1);
  fw::Shell::setCommandInterceptor(
      [](std::string_view command) { return AnswerDeviceListing(command); });
}

}  // namespace platform
