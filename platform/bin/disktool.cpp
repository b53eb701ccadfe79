// disktool -g NAME: the volume's text encoding.
// disktool -m NAME: mounts nothing. Devices are recovered from by reading
// them, and a volume mounted here could be written to.
#include "platform/StandInPrograms.h"

int main(int argc, char** argv) {
  return platform::WriteProgramOutput(platform::RunDisktool(
      platform::SystemPaths::FromEnvironment(), platform::ProgramArguments(argc, argv)));
}
