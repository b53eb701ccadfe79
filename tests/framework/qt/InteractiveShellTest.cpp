#include "framework/InteractiveShell.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QElapsedTimer>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "TestApplication.h"
#include "framework/ClosedShellEnding.h"
#include "tests/framework/StuckRead.h"
#include "tests/support/ChildNote.h"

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
  // Starts bash and writes `line`, which prints `started` and then runs a
  // command; once that command is the terminal's foreground job (no longer
  // bash), gives its process group, else 0.
  pid_t startJob(const std::string& line, const std::string& started) {
    if (!shell.Execute("bash")) return 0;
    const pid_t bash = shell.PID();
    shell.WriteLine("export PS1=''");
    shell.WriteLine(line);
    if (!waitFor(started)) return 0;
    pid_t group = 0;
    runEventsUntil([&] {
      group = shell.ForegroundProcessGroup();
      return group > 0 && group != bash;
    });
    return group > 0 && group != bash ? group : 0;
  }
  InteractiveShell shell;
  std::string output;
  int dataEvents = 0;
  int completed = 0;
};

// A command that ignores SIGTERM and the hang-up; it prints kIgnoring as it begins.
const std::string kIgnoringTerm = "bash -c \"trap '' TERM HUP; echo ig''noring; sleep 60\"";
const std::string kIgnoring = "ignoring\r\n";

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
  // While sleep runs it is the terminal's foreground job, not bash.
  const pid_t job = session.startJob("echo st''arted; sleep 60; echo survived", "started\r\n");
  ASSERT_GT(job, 0);
  const pid_t bash = session.shell.PID();
  session.shell.Close();
  EXPECT_FALSE(session.shell.IsRunning());
  EXPECT_EQ(session.shell.ForegroundProcessGroup(), -1);
  EXPECT_TRUE(runEventsUntil([&] { return reaped(bash); }));
  EXPECT_TRUE(runEventsUntil([&] { return !processAlive(job); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(session.completed, 0);
  EXPECT_EQ(session.output.find("survived"), std::string::npos);
}

// A command that ignores SIGTERM (and the hang-up) does not hold up Close:
// it returns at once, and the command gets SIGKILL once its grace has passed.
TEST(InteractiveShell, CloseReturnsAtOnceWhileACommandIgnoresSigtermWhichEndsAfterItsGrace) {
  Session session;
  const pid_t job = session.startJob(kIgnoringTerm, kIgnoring);
  ASSERT_GT(job, 0);
  const pid_t bash = session.shell.PID();
  const double grace = static_cast<double>(fw::kCommandEndGrace.count());
  QElapsedTimer clock;
  clock.start();
  session.shell.Close();
  const double closing = static_cast<double>(clock.elapsed());
  EXPECT_FALSE(session.shell.IsRunning());
  EXPECT_TRUE(processAlive(job)) << "the command did not ignore SIGTERM";
  EXPECT_LT(closing * 10, grace) << "Close took " << closing << " ms";
  ASSERT_TRUE(runEventsUntil([&] { return !processAlive(job) && reaped(bash); }));
  const double ending = static_cast<double>(clock.elapsed());
  EXPECT_GE(ending, grace) << "the command was killed before its grace had passed";
  EXPECT_LT(ending, 3 * grace) << "the command ended " << ending << " ms after Close";
}

// The program ends right after closing a shell whose command ignores SIGTERM
// and the hang-up: its end waits for that command's SIGKILL.
TEST(InteractiveShellDeathTest, TheProgramsEndWaitsForAClosedShellsCommandToEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child writes its command's process group into the note.
  const ChildNote childNote("job");
  const std::string note = childNote.path().string();
  EXPECT_EXIT(
      {
        Session session;
        const pid_t job = session.startJob(kIgnoringTerm, kIgnoring);
        std::ofstream(note) << job;
        session.shell.Close();
        std::exit(job > 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  pid_t job = 0;
  std::ifstream(note) >> job;
  ASSERT_GT(job, 0);
  EXPECT_TRUE(runEventsUntil([&] { return !processAlive(job); },
                             static_cast<int>(fw::kCommandEndGrace.count() / 2)))
      << "the command outlived the program";
  if (processAlive(job)) kill(-job, SIGKILL);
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
