// The device queries of the stand-in programs, from their arguments to what
// they print: the programs in Platform/bin run these, and so does the
// program itself when it answers the same command lines without starting
// them (DeviceQueries.h).
//   ioreg -c CLASS [-w WIDTH]   the registry objects of one class
//   diskutil info NAME          what the system knows about one device
//   disktool -g NAME            the volume's text encoding
//   disktool -m NAME            mounts nothing (devices are only read)
//   mount                       the mount table with the program's device names
#pragma once

#include "platform/SystemPaths.h"

#include <string>
#include <vector>

namespace platform {

struct ProgramOutput {
  std::string output;  // standard output
  std::string errors;  // standard error
  int exitCode = 0;
};

// `arguments` are those after the program's name.
ProgramOutput RunIoreg(const SystemPaths& paths, const std::vector<std::string>& arguments);
ProgramOutput RunDiskutil(const SystemPaths& paths, const std::vector<std::string>& arguments);
ProgramOutput RunDisktool(const SystemPaths& paths, const std::vector<std::string>& arguments);
// `mount` without arguments.
ProgramOutput RunMountListing(const SystemPaths& paths);

// For a program's main: its arguments after the name, and the output
// written to its streams, giving the exit code.
std::vector<std::string> ProgramArguments(int argc, char** argv);
int WriteProgramOutput(const ProgramOutput& result);

}  // namespace platform
