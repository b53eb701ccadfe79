// disktool -g NAME: the volume's text encoding.
// disktool -m NAME: mounts nothing. Devices are recovered from by reading
// them, and a volume mounted here could be written to.
#include "platform/BlockDevices.h"
#include "platform/DiskutilOutput.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  const std::string option = argc == 3 ? argv[1] : "";
  if (option != "-g" && option != "-m") {
    std::fputs("usage: disktool -g DEVICE | disktool -m DEVICE (for example disk2s1)\n", stderr);
    return 1;
  }
  const auto paths = platform::SystemPaths::FromEnvironment();
  const std::string name = argv[2];
  if (!platform::FindByBsdName(paths, name)) {
    std::fprintf(stderr, "disktool: no such device: %s\n", name.c_str());
    return 1;
  }
  if (option == "-m") {
    std::printf("%s was left unmounted: devices are only read, never mounted\n", name.c_str());
    return 0;
  }
  const auto out = platform::FormatVolumeEncoding(paths, name);
  std::fwrite(out->data(), 1, out->size(), stdout);
  return 0;
}
