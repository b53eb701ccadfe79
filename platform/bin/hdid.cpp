// hdid -nomount IMAGE: attaches a disk image read-only with its partitions
// and lists the devices it became; mounts nothing.
#include "platform/DiskImageAttach.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "-nomount") {
    std::fputs("usage: hdid -nomount IMAGE\n", stderr);
    return 1;
  }
  const auto result = platform::AttachDiskImage(platform::SystemPaths::FromEnvironment(), argv[2]);
  if (!result.attached) {
    std::fprintf(stderr, "hdid: could not attach %s: %s\n", argv[2], result.error.c_str());
    return 1;
  }
  std::fwrite(result.listing.data(), 1, result.listing.size(), stdout);
  return 0;
}
