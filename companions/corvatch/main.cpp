// Corvatch, the renamer of recovered files. "--rename FOLDER" runs without a
// window; otherwise it is the desktop application that the recovery program
// hands a folder to through "path.txt" (WindowMode.h).
#include "CommandLine.h"
#include "WindowMode.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--rename") == 0) {
    if (argc != 3) {
      std::fprintf(stderr, "Usage: Corvatch --rename FOLDER\n");
      return 2;
    }
    return corvatch::RunCommandLine(argv[2]);
  }
  return corvatch::RunWindowMode(argc, argv);
}
