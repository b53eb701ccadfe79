/*
 * Locates the per-user config and data folders from an XDG variable or HOME, and creates one on
 * request.
 */
#include "shared/UserFolders.h"

#include <cstdlib>

namespace gVarnholtGlobals1 {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> xdgFolder(const char* variable, const fs::path& underHome) {
  const char* setting = std::getenv(variable);
  // An empty variable is not absolute either, so it falls through to HOME like a relative one.
  if (setting != nullptr && fs::path(setting).is_absolute()) return fs::path(setting) / "Tovrin";
  const char* home = std::getenv("HOME");
  if (home != nullptr && fs::path(home).is_absolute()) return fs::path(home) / underHome / "Tovrin";
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> UserConfigFolder() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }
std::optional<fs::path> UserDataFolder() {
  return xdgFolder("XDG_DATA_HOME", fs::path(".local") / "share");
}

std::error_code MakeUserFolder(const fs::path& folder) {
  std::error_code error;
  if (fs::is_directory(folder, error)) return {};
  fs::create_directories(folder, error);
  // Only the leaf folder gets owner-only mode; parents made on the way keep the default mode, and
  // an existing folder keeps its own.
  if (!error) fs::permissions(folder, fs::perms::owner_all, error);
  return error;
}

}  // namespace gVarnholtGlobals1
