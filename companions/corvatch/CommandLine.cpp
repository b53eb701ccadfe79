/*
 * Makes any of SIGINT, SIGTERM or SIGHUP only set a flag, runs RenameFolder with that flag as its
 * stop signal, prints the summary, and turns the outcome into an exit status.
 */
#include "CommandLine.h"

#include "Renamer.h"

#include <csignal>
#include <cstdio>

namespace corvatch {
namespace {

std::atomic<bool> stopRequested{false};

void requestStop(int) { stopRequested = true; }

}  // namespace

int RunCommandLine(const std::string& folder) {
  struct sigaction action {};
  action.sa_handler = requestStop;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);

  const RenameOutcome outcome = RenameFolder(folder, stopRequested, {});
  const std::string summary = SummaryText(outcome);
  std::fprintf(outcome.failure.empty() ? stdout : stderr, "%s\n", summary.c_str());
  // A failure outranks a stop, and a stop outranks per-file problems, so a stopped run that also
  // had problems exits 3.
  if (!outcome.failure.empty()) return 1;
  if (outcome.stopped) return 3;
  return outcome.problems.empty() ? 0 : 1;
}

}  // namespace corvatch
