// ioreg -c CLASS [-w WIDTH]: the registry objects of one class, read from the
// system's block devices. Lines are never cut, whatever the width.
#include "platform/StandInPrograms.h"

int main(int argc, char** argv) {
  return platform::WriteProgramOutput(platform::RunIoreg(platform::SystemPaths::FromEnvironment(),
                                                         platform::ProgramArguments(argc, argv)));
}
