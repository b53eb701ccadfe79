// The program's folders in the user's home, after the XDG base-directory
// rules: settings in $XDG_CONFIG_HOME/Tovrin (else ~/.config/Tovrin), data
// the program keeps (the custom formats) in $XDG_DATA_HOME/Tovrin (else
// ~/.local/share/Tovrin). A relative setting is ignored, as the rules say.
#pragma once

#include <filesystem>
#include <optional>
#include <system_error>

namespace gVarnholtGlobals1 {

// The folder's path, whether or not it exists; nothing without a home.
std::optional<std::filesystem::path> UserConfigFolder();
std::optional<std::filesystem::path> UserDataFolder();

// Makes the folder, and its missing parents, when it does not exist; a
// folder made here is private to the user (mode 0700).
std::error_code MakeUserFolder(const std::filesystem::path& folder);

}  // namespace gVarnholtGlobals1
