#include "ProtocolOutput.h"

#include <cinttypes>
#include <cstdio>

namespace ombrin::out {

void makeLineBuffered() { std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ); }

void prompt(int number) { std::printf("#,%d\n", number); }

void sourceNotOpened(int openResult, const std::string& path) {
  std::printf("!,1,%d,%s\n", openResult, path.c_str());
}

void bufferNotAllocated() { std::printf("!,0\n"); }

void outputNotOpened(const std::string& path) { std::printf("!,2,%s\n", path.c_str()); }

void rangeNotRead() { std::printf("!,3\n"); }

void sourceGone() { std::printf("!,4\n"); }

void chunkWritten(std::int64_t written, std::int64_t offset) {
  std::printf("#,5,%" PRId64 ",%" PRId64 "\n", written, offset);
}

void stretchUnreadable(std::int64_t length, std::int64_t offset) {
  std::printf("#,7,%" PRId64 ",%" PRId64 "\n", length, offset);
}

void exiting(int command) { std::printf("****---- EXITING ----***** %d\n", command); }

}  // namespace ombrin::out
