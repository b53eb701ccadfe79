// ioreg -c CLASS [-w WIDTH]: the registry objects of one class, read from the
// system's block devices. Lines are never cut, whatever the width.
#include "platform/IoregOutput.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  std::string className;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "-c" || arg == "-w") && i + 1 < argc) {
      if (arg == "-c") className = argv[i + 1];
      ++i;
    } else if (arg.rfind("-w", 0) == 0) {
      continue;  // -w0
    } else if (arg.rfind("-c", 0) == 0) {
      className = arg.substr(2);
    } else {
      className.clear();
      break;
    }
  }
  if (className.empty()) {
    std::fputs("usage: ioreg -c CLASS [-w WIDTH]\n", stderr);
    return 1;
  }
  const std::string out =
      platform::FormatIoregClass(platform::SystemPaths::FromEnvironment(), className);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
