// The desktop's default application for a file, as the file managers of
// freedesktop desktops choose it: the file's MIME type (or one it derives
// from) looked up in the "Default Applications" of the mimeapps.list files,
// then in the applications' own MIME caches, in the XDG search order. The
// application is named by its .desktop file's Name.
#pragma once

#include <optional>
#include <string>

namespace plugins {

// The name of the application that opens the file; nothing when none is known.
std::optional<std::string> DefaultApplicationName(const std::string& path);

}  // namespace plugins
