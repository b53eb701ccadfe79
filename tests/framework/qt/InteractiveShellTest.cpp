#include "framework/InteractiveShell.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "TestApplication.h"
#include "tests/framework/StuckRead.h"

using fw::InteractiveShell;

namespace {

// An interactive bash whose output is collected as it arrives.
struct Session {
  Session() {
    shell.OnDataAvailable([this] {
      output += shell.ReadAll();
      ++dataEvents;
    });
    shell.OnCompleted([this] { ++completed; });
  }
  bool waitFor(const std::string& text) {
    return runEventsUntil([&] { return output.find(text) != std::string::npos; });
  }
  InteractiveShell shell;
  std::string output;
  int dataEvents = 0;
  int completed = 0;
};

bool reaped(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD; }

}  // namespace

TEST(InteractiveShell, RoundTripsALineWithoutEchoingIt) {
  Session session;
  ASSERT_TRUE(session.shell.Execute("bash"));
  EXPECT_TRUE(session.shell.IsRunning());
  EXPECT_GT(session.shell.PID(), 0);
  ASSERT_TRUE(session.shell.WriteLine("export PS1=''"));
  ASSERT_TRUE(session.shell.WriteLine("echo h\"\"i"));
  ASSERT_TRUE(session.waitFor("hi\r\n"));
  EXPECT_GT(session.dataEvents, 0);
  EXPECT_EQ(session.output.find("echo"), std::string::npos)
      << "the terminal echoed: " << session.output;
  EXPECT_EQ(session.shell.ReadAll(), "");  // the handler took everything
}

TEST(InteractiveShell, SetsTheFixedEnvironmentAndTheCallersVariables) {
  Session session;
  session.shell.Environment().Set("TOVRIN_PROBE", "x");
  ASSERT_TRUE(session.shell.Execute("bash"));
  session.shell.WriteLine("case $- in *i*) kind=interactive;; esac");
  session.shell.WriteLine("echo \"[$LC_ALL|$TERM|$HISTFILE|$TOVRIN_PROBE|$kind]\"");
  EXPECT_TRUE(session.waitFor("[C|dumb|/dev/null|x|interactive]\r\n")) << session.output;
}

TEST(InteractiveShell, CompletedComesWhenBashEndsAndReadAllKeepsTheRest) {
  InteractiveShell shell;
  int completed = 0;
  shell.OnCompleted([&] { ++completed; });
  ASSERT_TRUE(shell.Execute("printf 'last words'; exit 4"));
  const pid_t pid = shell.PID();
  ASSERT_TRUE(runEventsUntil([&] { return completed == 1; }));
  EXPECT_FALSE(shell.IsRunning());
  EXPECT_EQ(shell.PID(), 0);
  EXPECT_EQ(shell.ReadAll(), "last words");
  EXPECT_EQ(shell.ReadAll(), "");
  EXPECT_TRUE(reaped(pid));
  EXPECT_FALSE(shell.WriteLine("echo too late"));
  ASSERT_TRUE(shell.Execute("bash"));  // the same object starts again
  shell.Close();
}

TEST(InteractiveShell, CloseStopsTheForegroundJobKillsAndReapsBash) {
  Session session;
  ASSERT_TRUE(session.shell.Execute("bash"));
  const pid_t bash = session.shell.PID();
  session.shell.WriteLine("export PS1=''");
  session.shell.WriteLine("echo $$; sleep 60; echo survived");
  ASSERT_TRUE(session.waitFor("\r\n"));
  // While sleep runs it is the terminal's foreground job, not bash.
  ASSERT_TRUE(runEventsUntil([&] {
    const pid_t group = session.shell.ForegroundProcessGroup();
    return group > 0 && group != bash;
  }));
  const pid_t job = session.shell.ForegroundProcessGroup();
  session.shell.Close();
  EXPECT_FALSE(session.shell.IsRunning());
  EXPECT_EQ(session.shell.ForegroundProcessGroup(), -1);
  EXPECT_TRUE(reaped(bash));
  EXPECT_TRUE(runEventsUntil([&] { return !processAlive(job); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(session.completed, 0);
  EXPECT_EQ(session.output.find("survived"), std::string::npos);
}

TEST(InteractiveShell, AHandlerMayDeleteItsShell) {
  auto* shell = new InteractiveShell;
  bool deleted = false;
  shell->OnDataAvailable([&] {
    delete shell;
    deleted = true;
  });
  ASSERT_TRUE(shell->Execute("echo bye; sleep 60"));
  ASSERT_TRUE(runEventsUntil([&] { return deleted; }));
  QCoreApplication::processEvents();
}

using InteractiveShellOnAStuckDisk = StuckRead;

// Close returns while its command cannot end, and the command is reaped
// once the disk has answered and it has ended.
TEST_F(InteractiveShellOnAStuckDisk, CloseReturnsWhileTheCommandCannotEndAndItIsReapedLater) {
  InteractiveShell shell;
  ASSERT_TRUE(shell.Execute(readCommand()));
  const pid_t reader = shell.PID();
  ASSERT_TRUE(runEventsUntil([&] { return stuck(reader); }));
  LastResort lastResort(*disk);
  shell.Close();
  EXPECT_FALSE(lastResort.answered()) << "Close waited for the disk";
  EXPECT_FALSE(shell.IsRunning());
  EXPECT_TRUE(processAlive(reader)) << "the disk did not hold the command";
  disk->Release();
  EXPECT_TRUE(runEventsUntil([&] { return reaped(reader); }))
      << "the command was not reaped once it ended";
}
