// One system program run as administrator through sudo, in an administrator
// shell of its own (gAuthenticatedShell) that signs in as every one does:
// with the password the user gave at the start, else through the password
// window. The caller waits for its end; meanwhile the event loop runs, or,
// inside a cooperative thread, the other threads do. Every word of the
// command line is quoted, so no file name can change what runs.
#pragma once

#include <string>
#include <vector>

#include "platform/ProcessRunner.h"

namespace privileged {

// What it printed (standard output and error, as the terminal shows them,
// one line a "\n") and its exit code; -1 when it did not run to its end (the
// shell could not sign in, or the line does not fit the terminal), with the
// reason in `errors`. When sudo's rules refuse the program, `refused` is set,
// sudo's words are in `errors` and the exit code is sudo's.
platform::ProcessResult RunAsAdministrator(const std::string& program,
                                           const std::vector<std::string>& arguments);

}  // namespace privileged
