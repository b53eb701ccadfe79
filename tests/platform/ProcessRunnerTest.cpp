// The system programs the program runs and the companions it starts: a run
// gives both output streams apart and no input; a detached start stands in a
// session of its own, in its folder, with none of the caller's files, and is
// waited for when it ends; what cannot start is said (the reasons are
// StartProgram's, tests/base).
#include "platform/ProcessRunner.h"

#include "tests/support/Processes.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace fs = std::filesystem;

namespace {

fs::path ownFile(int fd) { return fs::read_symlink("/proc/self/fd/" + std::to_string(fd)); }

// The processes that stand in `folder`.
std::vector<pid_t> processesIn(const fs::path& folder) {
  std::vector<pid_t> found;
  for (const pid_t pid : AllProcesses()) {
    std::error_code error;
    if (fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error) == folder)
      found.push_back(pid);
  }
  return found;
}

}  // namespace

TEST(ProcessRunner, ARunGivesItsOutputAndErrorsApartAndNoInput) {
  const platform::ProcessResult result = platform::RunProgram(
      "/bin/sh", {"-c", "echo out; echo err >&2; if read line; then echo read; else echo none; fi; "
                        "exit 3"});
  EXPECT_EQ(result.output, "out\nnone\n");
  EXPECT_EQ(result.errors, "err\n");
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(platform::RunProgram("/nonexistent/program", {}).exitCode, -1) << "not started";
}

TEST(ProcessRunner, ADetachedProgramStandsApartInItsFolderAndLeavesNoZombie) {
  const ScratchFolder folder;
  const int callersFile = open("/etc/hostname", O_RDONLY);  // not closed at exec
  ASSERT_GE(callersFile, 3);
  const bool started = platform::StartDetached("/bin/sleep", {"60"}, folder.path().string());
  close(callersFile);
  ASSERT_TRUE(started);
  EXPECT_FALSE(platform::StartDetached("/bin/sleep", {"60"}, (folder.path() / "gone").string()))
      << "no folder to start in";
  const std::vector<pid_t> found = processesIn(folder.path());
  ASSERT_EQ(found.size(), 1u) << "the start returns once the program runs, in its folder";
  const pid_t pid = found[0];
  const std::optional<ProcessFacts> facts = FactsOnceAsleep(pid);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->session, pid) << "a session of its own";
  EXPECT_EQ(facts->group, pid);
  EXPECT_EQ(facts->terminal, 0u);
  EXPECT_EQ(facts->files,
            (std::map<int, fs::path>{{0, "/dev/null"}, {1, ownFile(1)}, {2, ownFile(2)}}))
      << "none of the caller's own files";

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  std::optional<ProcessFacts> after = FactsOf(pid);
  for (int look = 0; after && look < 2000; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    after = FactsOf(pid);
  }
  EXPECT_FALSE(after) << "the ended program is left as a process in state " << after->state;
}
