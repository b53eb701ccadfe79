// A run stopped between two files, or killed at any moment, leaves every
// file under its old or its new name; the next run finishes the work the
// same way an unbroken run would.
#include "Renamer.h"
#include "Samples.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

using namespace corvatch_test;

namespace {

// The names an unbroken run gives the recovered samples.
const std::set<std::string>& unbrokenNames() {
  // Computed once from a fresh copy with no stop and no progress callback; this is the reference
  // every interrupted run must reach.
  static const std::set<std::string> names = [] {
    const ScratchFolder scratch;
    CopyRecovered(scratch.path());
    std::atomic<bool> stop{false};
    corvatch::RenameFolder(scratch.path(), stop, {});
    return PathsBelow(scratch.path());
  }();
  return names;
}

// Compares contents as a hash multiset and the entry count apart from the log, so nothing was
// added or lost, whatever the names.
void expectNothingLost(const fs::path& folder) {
  EXPECT_EQ(ContentHashes(folder), ContentHashes(RecoveredSamples().folder));
  std::set<std::string> paths = PathsBelow(folder);
  paths.erase("Renamed files.txt");
  EXPECT_EQ(paths.size(), PathsBelow(RecoveredSamples().folder).size())
      << "no file added, none gone";
}

void expectFinishedLikeAnUnbrokenRun(const fs::path& folder) {
  std::atomic<bool> stop{false};
  // A second, unstopped run must report no problems and leave exactly the unbroken run's paths.
  const corvatch::RenameOutcome rest = corvatch::RenameFolder(folder, stop, {});
  EXPECT_TRUE(rest.problems.empty());
  EXPECT_EQ(PathsBelow(folder), unbrokenNames());
  expectNothingLost(folder);
}

}  // namespace

TEST(CorvatchStop, AStopAfterNFilesLosesNothing) {
  // n = 0 stops at the first callback, before any file; larger n stops after n files.
  for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(40)}) {
    SCOPED_TRACE(n);
    const ScratchFolder scratch;
    CopyRecovered(scratch.path());
    std::atomic<bool> stop{false};
    std::vector<std::string> seen;
    const corvatch::RenameOutcome outcome = corvatch::RenameFolder(
        scratch.path(), stop, [&](size_t done, size_t, const std::string& current) {
          // Stop is set at the callback reporting done == n, so only the n earlier callbacks are
          // recorded in seen.
          if (done == n) stop = true;
          if (!stop) seen.push_back(current);
        });
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.done, n);
    EXPECT_EQ(seen.size(), n);
    // Some files keep their names, so fewer than n may be renamed.
    EXPECT_LE(outcome.renamed, n);
    EXPECT_NE(corvatch::SummaryText(outcome).find("Stopped after " + std::to_string(n) + " of "),
              std::string::npos);
    expectNothingLost(scratch.path());
    expectFinishedLikeAnUnbrokenRun(scratch.path());
  }
}

TEST(CorvatchStop, AKillAtAnyMomentLosesNothing) {
  // how long one whole run takes sets the range of the kill moments
  const ScratchFolder timing;
  CopyRecovered(timing.path());
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(RunCorvatch(timing.path()).status, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);

  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Kill moments are uniform over one whole run, so they fall before, during or after the
  // renaming; the traced seed replays a failing round.
  std::uniform_int_distribution<long> moment(0, whole.count());
  const std::string program = CorvatchPath();
  for (int round = 0; round < 10; ++round) {
    const ScratchFolder scratch;
    CopyRecovered(scratch.path());
    const std::string folder = scratch.path().string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--rename"),
                    const_cast<char*>(folder.c_str()), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&quiet);
    const long at = moment(random);
    std::this_thread::sleep_for(std::chrono::microseconds(at));
    // SIGKILL allows no cleanup, so the folder is left exactly as the kill found it.
    kill(pid, SIGKILL);
    int status = 0;
    // Reaps the child, so it has surely ended before the folder is checked.
    waitpid(pid, &status, 0);
    SCOPED_TRACE("killed after " + std::to_string(at) + " us");
    expectNothingLost(scratch.path());
    expectFinishedLikeAnUnbrokenRun(scratch.path());
  }
}
