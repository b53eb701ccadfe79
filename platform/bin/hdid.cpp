// hdid -nomount IMAGE: attaches a disk image read-only with its partitions
// and lists the devices it became; mounts nothing. A failure prints only its
// reason, in words for the user, and ends with the failure's exit code
// (platform::AttachFailure).
#include "platform/DiskImageAttach.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "-nomount") {
    std::fputs("usage: hdid -nomount IMAGE\n", stderr);
    return 1;
  }
  const auto result = platform::AttachDiskImage(platform::SystemPaths::FromEnvironment(), argv[2]);
  if (!result.attached()) {
    std::fprintf(stderr, "%s\n", result.reason.c_str());
    return static_cast<int>(result.failure);
  }
  std::fwrite(result.listing.data(), 1, result.listing.size(), stdout);
  return 0;
}
