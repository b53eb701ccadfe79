// The words of a command line as `bash -c` would pass them to its programs,
// for the plain lines the program runs to learn about devices: simple
// commands joined by "|", their words made of plain characters, backslash
// escapes, '...', "..." without expansions, and $'...' with octal and
// character escapes.
//
// Anything else bash would act on (";", "&", redirections, "$" expansions,
// globs, a brace pair in a word, "~", "#", assignments, "!", line ends) gives
// nullopt: such a line is left for bash to run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using CommandWords = std::vector<std::string>;

std::optional<std::vector<CommandWords>> ParsePipeline(std::string_view line);

}  // namespace platform
