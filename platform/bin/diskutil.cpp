// diskutil info NAME: what the system knows about one disk or partition.
#include "platform/StandInPrograms.h"

int main(int argc, char** argv) {
  return platform::WriteProgramOutput(platform::RunDiskutil(
      platform::SystemPaths::FromEnvironment(), platform::ProgramArguments(argc, argv)));
}
