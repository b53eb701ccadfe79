// `Corvatch --rename FOLDER`: the same renaming without a window, for
// scripts and tests. SIGINT, SIGTERM and SIGHUP stop it between two files.
#pragma once

#include <string>

namespace corvatch {

// Prints the summary (or the reason) and gives the exit status: 0 when the
// run went through, 1 when files or the folder could not be renamed, 3 when
// it was stopped.
int RunCommandLine(const std::string& folder);

}  // namespace corvatch
