// The device queries the program runs through its synchronous shell,
// answered without starting a process: the device-node listings
// (DeviceListing.h), and pipelines whose first command is one of the
// stand-in programs `ioreg`, `diskutil`, `disktool` or `mount` (without
// arguments), or the system's `df FILE`, followed by any number of `grep`s.
// The answer is the text bash would collect, standard error merged, and the
// pipeline's exit code, from the same code the stand-in programs run.
//
// A line is answered only where the answer is certain to be bash's: the
// shell's PATH finds the stand-in in `standInFolder` and grep and df among
// the system's programs, no start-up file or option variable changes them,
// df counts 512-byte blocks in English, and the words and options are ones
// ShellWords.h, GrepFilter.h and DfOutput.h take. Otherwise nullopt: the line
// is run.
#pragma once

#include "platform/StandInPrograms.h"
#include "platform/SystemPaths.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct QueryAnswer {
  std::string output;  // standard output and error together
  int exitCode = 0;
};

using ShellVariableMap = std::map<std::string, std::string>;

std::optional<QueryAnswer> AnswerDeviceQuery(std::string_view commandLine,
                                             const ShellVariableMap& variables,
                                             const std::string& standInFolder);

}  // namespace platform
