// Runs a system program from an argument list (never through a shell).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ProcessResult {
  int exitCode = -1;   // -1 when it could not be started or did not exit normally
  std::string output;  // standard output
  std::string errors;  // standard error
  // Run as administrator through sudo: sudo's rules did not let it run.
  bool refused = false;
};

// The first of /usr/sbin, /sbin, /usr/bin, /bin that holds an executable
// `name`; nullopt when none does. The caller's PATH plays no part.
std::optional<std::string> FindSystemProgram(const std::string& name);

// Runs `program` with `arguments` (argv[1]...), standard input from
// /dev/null, and collects both output streams.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments);

// Starts `program` with `arguments` in `workingFolder`, in a session of its
// own, with standard input from /dev/null and none of this process's other
// open files beyond standard output and error, and returns once it runs; a
// thread of its own waits for its end, so it leaves no zombie. False when
// it could not be started (the folder or the program missing, the program not
// executable).
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingFolder);

// Replaces this process by `program`; returns only when that fails.
void ExecProgram(const std::string& program, const std::vector<std::string>& argv);

}  // namespace platform
