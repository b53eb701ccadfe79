/*
 * Polls waitpid with WNOHANG every 5 ms for up to one second. A child still running then is passed
 * to ReapWhenItEnds and false is returned.
 */
#include "base/ReapKilled.h"

#include "base/ProgramStart.h"

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace tovrin {

namespace {

constexpr auto kEndBound = std::chrono::seconds(1);
constexpr auto kEndCheck = std::chrono::milliseconds(5);

}  // namespace

bool ReapKilled(pid_t child, int* status) {
  const auto deadline = std::chrono::steady_clock::now() + kEndBound;
  for (;;) {
    const pid_t reaped = waitpid(child, status, WNOHANG);
    if (reaped == child) return true;
    if (reaped < 0 && errno != EINTR) return false;  // no child of ours (reaped already)
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kEndCheck);
  }
  ReapWhenItEnds(child);
  return false;
}

}  // namespace tovrin
