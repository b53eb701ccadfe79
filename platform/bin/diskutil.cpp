// diskutil info NAME: what the system knows about one disk or partition.
#include "platform/DiskutilOutput.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "info") {
    std::fputs("usage: diskutil info DEVICE (for example disk2s1)\n", stderr);
    return 1;
  }
  const auto out = platform::FormatDiskutilInfo(platform::SystemPaths::FromEnvironment(), argv[2]);
  if (!out) {
    std::fprintf(stderr, "Could not find disk: %s\n", argv[2]);
    return 1;
  }
  std::fwrite(out->data(), 1, out->size(), stdout);
  return 0;
}
