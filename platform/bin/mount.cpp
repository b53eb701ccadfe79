// mount: without arguments, the mount table with the program's device names;
// with arguments, the system's own mount.
#include "platform/ProcessRunner.h"
#include "platform/StandInPrograms.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc == 1)
    return platform::WriteProgramOutput(
        platform::RunMountListing(platform::SystemPaths::FromEnvironment()));
  const auto program = platform::FindSystemProgram("mount");
  if (!program) {
    std::fputs("mount: the system's mount program is not installed\n", stderr);
    return 1;
  }
  std::vector<std::string> arguments{"mount"};
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  platform::ExecProgram(*program, arguments);
  std::fprintf(stderr, "mount: could not run %s: %s\n", program->c_str(), std::strerror(errno));
  return 1;
}
