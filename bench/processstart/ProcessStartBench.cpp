// How long the calling thread waits for one start of /bin/true, detached (as
// a companion is started) and run to its end (as a system program is run),
// first in this small process, then once it holds MIB mebibytes of written
// memory, as the program does with its windows and found files. Prints the
// median and the quartiles of each, and the ratio large / small:
//   detached small N ms (q1 N, q3 N)
//   detached large N ms (q1 N, q3 N)
//   detached large/small N
//   run small ... (likewise)
//
//   process_start_bench [MIB] [STARTS]        (default 1024, 40)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ProcessRunner.h"

namespace {

struct Spread {
  double q1, median, q3;
};

Spread timeStarts(int starts, const std::function<void()>& start) {
  std::vector<double> times;
  for (int i = 0; i < starts; ++i) {
    const auto began = std::chrono::steady_clock::now();
    start();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 4], times[times.size() / 2], times[times.size() * 3 / 4]};
}

void print(const char* what, const char* size, const Spread& spread) {
  std::printf("%s %s %.3f ms (q1 %.3f, q3 %.3f)\n", what, size, spread.median, spread.q1,
              spread.q3);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
  const int starts = argc > 2 ? std::atoi(argv[2]) : 40;
  const struct {
    const char* name;
    std::function<void()> start;
  } ways[] = {
      {"detached", [] { platform::StartDetached("/bin/true", {}, "/"); }},
      {"run", [] { platform::RunProgram("/bin/true", {}); }},
  };
  Spread small[2];
  for (int i = 0; i < 2; ++i) small[i] = timeStarts(starts, ways[i].start);

  const size_t bytes = mebibytes << 20;
  const std::unique_ptr<char[]> held(new char[bytes]);
  std::memset(held.get(), 1, bytes);  // every page written, as a live heap is

  for (int i = 0; i < 2; ++i) {
    const Spread large = timeStarts(starts, ways[i].start);
    print(ways[i].name, "small", small[i]);
    print(ways[i].name, "large", large);
    std::printf("%s large/small %.2f\n", ways[i].name, large.median / small[i].median);
  }
  return held[bytes - 1] == 1 ? 0 : 1;
}
