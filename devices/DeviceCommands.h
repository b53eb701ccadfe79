// Running the short operating-system queries of device discovery: each
// command runs in a new synchronous shell with the platform's variables
// (so `df` counts 512-byte blocks) and gives its whole output, lines ended by
// CR. A device name enters a command line only once it is a valid device
// name, and then quoted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gDriveFunctions {

// The line end of the shell's output.
inline constexpr std::string_view kLineEnd = "\r";

std::string RunCommand(std::string_view commandLine);

// The name in single quotes, or nullopt when it is not a valid device name.
std::optional<std::string> QuotedDeviceName(std::string_view bsdName);

// Replaces every run of blanks by one blank, yielding between passes.
std::string CollapseBlanks(std::string text);

}  // namespace gDriveFunctions
