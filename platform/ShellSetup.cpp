/*
 * Builds the path of the bundle's Platform/bin folder and lists the fixed variables each shell is
 * given.
 */
#include "platform/ShellSetup.h"

namespace platform {

std::string PlatformBinFolder(std::string_view bundleContentsFolder) {
  std::string folder(bundleContentsFolder);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + "/Platform/bin";
}

std::vector<std::pair<std::string, std::string>> ShellVariables() {
  return {{"BLOCK_SIZE", "512"}};
}

}  // namespace platform
