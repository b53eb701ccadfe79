#include "framework/Shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/framework/StuckRead.h"
#include "tests/support/EventLoop.h"

using fw::Shell;
using fw::ShellEnvironment;

TEST(Shell, RunsBashMergesStderrAndTurnsLineFeedsIntoCarriageReturns) {
  struct Case {
    const char* command;
    const char* output;
    int code;
  };
  const Case cases[] = {
      {"printf 'a\\nb\\n'", "a\rb\r", 0},
      {"echo out; echo err >&2; echo end", "out\rerr\rend\r", 0},
      {"echo $'\\101\\057'", "A/\r", 0},        // bash's $'...' quoting, which /bin/sh lacks
      {"printf '\\377\\r\\n'", "\xff\r\r", 0},  // bytes pass unchanged
      {"echo partial; exit 3", "partial\r", 3},
      {"kill -9 $$", "", 128 + 9},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    Shell shell;
    shell.Execute(c.command);
    EXPECT_EQ(shell.Result(), c.output) << c.command;
    EXPECT_EQ(shell.ErrorCode(), c.code) << c.command;
    EXPECT_FALSE(shell.TimedOut());
  }
}

TEST(Shell, StdinIsEmptySoACommandThatReadsDoesNotHang) {
  Shell shell;
  shell.Execute("cat; echo after");
  EXPECT_EQ(shell.Result(), "after\r");
}

TEST(Shell, TimeOutKillsTheCommandAndKeepsWhatItPrinted) {
  Shell shell;
  shell.SetTimeOut(10000);  // ample for bash to print its first line even on a busy machine
  shell.Execute("echo started; sleep 60; echo never");
  EXPECT_TRUE(shell.TimedOut());
  EXPECT_EQ(shell.ErrorCode(), -1);
  EXPECT_EQ(shell.Result(), "started\r");

  shell.Execute("echo quick");  // the next command starts afresh
  EXPECT_FALSE(shell.TimedOut());
  EXPECT_EQ(shell.Result(), "quick\r");
}

TEST(Shell, BackgroundChildHoldingTheOutputDoesNotKeepTheCommandWaiting) {
  Shell shell;
  shell.SetTimeOut(20000);
  shell.Execute("sleep 5 & echo gone");
  EXPECT_FALSE(shell.TimedOut());
  EXPECT_EQ(shell.Result(), "gone\r");
  EXPECT_EQ(shell.ErrorCode(), 0);
}

TEST(Shell, EnvironmentSetByTheCaller) {
  Shell shell;
  shell.Environment().Set("TOVRIN_PROBE", "a b");
  shell.Execute("echo \"$TOVRIN_PROBE|${HOME+home}\"");
  EXPECT_EQ(shell.Result(), "a b|home\r");

  Shell bare;
  bare.Environment().ClearInherited();
  bare.Environment().Set("ONLY", "1");
  bare.Execute("echo \"$ONLY|${HOME+home}\"");
  EXPECT_EQ(bare.Result(), "1|\r");
}

TEST(Shell, InterceptorAnswersInsteadOfBash) {
  Shell::setCommandInterceptor([](std::string_view command, const ShellEnvironment& environment)
                                    -> std::optional<Shell::CommandAnswer> {
    if (command == "ls /dev/disk*") return Shell::CommandAnswer("/dev/disk0\n/dev/disk0s1\n");
    if (command == "ls /dev/disk9")
      return Shell::CommandAnswer(environment.Variables().at("TOVRIN_PROBE") + " gone\n", 2);
    return std::nullopt;
  });
  Shell shell;
  shell.Execute("ls /dev/disk*");
  EXPECT_EQ(shell.Result(), "/dev/disk0\r/dev/disk0s1\r");
  EXPECT_EQ(shell.ErrorCode(), 0);
  // The answer sees the shell's own environment and gives its exit code.
  shell.Environment().Set("TOVRIN_PROBE", "disk9");
  shell.Execute("ls /dev/disk9");
  EXPECT_EQ(shell.Result(), "disk9 gone\r");
  EXPECT_EQ(shell.ErrorCode(), 2);
  shell.Execute("echo real; exit 2");
  EXPECT_EQ(shell.Result(), "real\r");
  EXPECT_EQ(shell.ErrorCode(), 2);
  Shell::setCommandInterceptor({});
  shell.Execute("ls /dev/disk* 2>/dev/null; echo x");
  EXPECT_EQ(shell.Result(), "x\r");
}

TEST(Shell, ProgramWidePathPrefixComesFirst) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("tovrin-path-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto tool = folder / "ls";  // shadows the system's ls
  std::ofstream(tool) << "#!/bin/bash\necho ours\n";
  chmod(tool.c_str(), 0755);

  fw::ShellEnvironment::prependPath(folder.string());
  fw::ShellEnvironment::prependPath(folder.string());  // once is enough
  Shell shell;
  shell.Environment().Set("PATH", "/usr/bin:/bin");  // even a caller's own PATH gets it
  shell.Execute("ls; echo \"$PATH\"");
  EXPECT_EQ(shell.Result(), "ours\r" + folder.string() + ":/usr/bin:/bin\r");
  std::filesystem::remove_all(folder);
}

using ShellOnAStuckDisk = StuckRead;

// A command that times out while it cannot end does not keep Execute
// waiting; it is reaped once the disk has answered and it has ended.
TEST_F(ShellOnAStuckDisk, ATimedOutCommandThatCannotEndDoesNotKeepExecuteWaiting) {
  Shell shell;
  shell.SetTimeOut(5000);  // ample for the command to reach its read, even on a busy machine
  LastResort lastResort(*disk);
  shell.Execute("echo $$; " + readCommand());
  EXPECT_FALSE(lastResort.answered()) << "Execute waited for the disk";
  EXPECT_TRUE(shell.TimedOut());
  const pid_t reader = std::stoi(shell.Result());
  EXPECT_TRUE(disk->HoldsARead() && processAlive(reader)) << "the disk did not hold the command";
  disk->Release();
  EXPECT_TRUE(runEventsUntil([&] { return reaped(reader); }))
      << "the command was not reaped once it ended";
}
