// A program started through StartProgram, however the caller stands (files
// open without close-on-exec, signals blocked or ignored): where it stands
// among the processes, its folder, its standard files, and nothing else of the
// caller's; and a start that cannot be made gives the system's error.

#include "base/ProgramStart.h"
#include "base/ScopeGuard.h"
#include "tests/support/Processes.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;
using tovrin::ProgramStart;

namespace {

// The caller as a large program often is: a file of its own open without
// close-on-exec, a signal blocked on the calling thread, another ignored.
class UntidyCaller {
 public:
  // The file is opened without O_CLOEXEC, so it would pass through exec unless StartProgram closes
  // it; the old mask and the old SIGUSR2 disposition are saved so that the destructor can put them
  // back.
  UntidyCaller() : file_(open("/etc/hostname", O_RDONLY)) {
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, &blocked_);
    ignored_ = signal(SIGUSR2, SIG_IGN);
  }
  // This undoes the constructor in reverse order, so the later tests in the process run with the
  // caller's first signal state.
  ~UntidyCaller() {
    signal(SIGUSR2, ignored_);
    pthread_sigmask(SIG_SETMASK, &blocked_, nullptr);
    close(file_);
  }
  UntidyCaller(const UntidyCaller&) = delete;
  UntidyCaller& operator=(const UntidyCaller&) = delete;
  int file() const { return file_; }

 private:
  const int file_;
  // The calling thread's signal mask from before SIGUSR1 was blocked.
  sigset_t blocked_;
  // The SIGUSR2 disposition that signal() returned, restored in the destructor.
  sighandler_t ignored_;
};

// Signals 1 to 31 as bits of a mask; those from 32 on are the C library's
// own, two of which it ignores in a program it starts.
constexpr std::uint64_t kStandardSignals = (std::uint64_t{1} << 31) - 1;

// Reads the /proc/self/fd link to get the path the descriptor names, such as a /dev/pts path for
// the terminal or a "pipe:[N]" name for a pipe, so that it can be compared with the child's links.
fs::path ownFile(int fd) { return fs::read_symlink("/proc/self/fd/" + std::to_string(fd)); }

}  // namespace

TEST(StartProgram, TheProgramStandsWhereAskedWithNothingOfTheCallersButItsOutput) {
  const ScratchFolder folder;
  // openpty gives a master and a terminal end; the terminal end's path becomes the controlling
  // terminal in the last case.
  int master = -1, terminal = -1;
  ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
  const tovrin::ScopeGuard closeTerminal([&] {
    close(master);
    close(terminal);
  });
  const fs::path terminalPath = ownFile(terminal);
  struct stat terminalStatus {};
  ASSERT_EQ(fstat(terminal, &terminalStatus), 0);
  int pipeFds[2];
  // Both ends are close-on-exec, so the write end can only show up in the child as its fd 1 if
  // StartProgram puts it there itself.
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  const tovrin::ScopeGuard closePipe([&] {
    close(pipeFds[0]);
    close(pipeFds[1]);
  });
  const UntidyCaller caller;
  // The file must not be one of fds 0 to 2, otherwise its absence from the child's files could not
  // be told apart from the standard ones.
  ASSERT_GE(caller.file(), 3);
  const fs::path here = fs::current_path();
  const fs::path pipe = ownFile(pipeFds[1]);

  const struct {
    const char* name;
    ProgramStart::Group group;
    const char* folder;  // nullptr: the caller's
    int output;          // -1: the caller's
    bool onTerminal;
  } cases[] = {
      {"beside the caller", ProgramStart::Group::Same, nullptr, -1, false},
      {"in a group of its own, output to a pipe", ProgramStart::Group::Own, nullptr, pipeFds[1],
       false},
      {"in a session of its own, in a folder", ProgramStart::Group::Session,
       folder.path().c_str(), -1, false},
      {"in a session of its own on a terminal", ProgramStart::Group::Session, nullptr, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tovrin::CStringArray arguments({"/bin/sleep", "60"});
    const tovrin::StartedProgram started =
        tovrin::StartProgram({.arguments = arguments,
                              .output = c.output,
                              .workingFolder = c.folder,
                              .group = c.group,
                              .terminal = c.onTerminal ? terminalPath.c_str() : nullptr});
    // If the start fails, pid is not positive and the message shows the system's error.
    ASSERT_GT(started.pid, 0) << std::strerror(started.error);
    // Each sleep is killed and reaped before the next case, so no child is left over for the later
    // waitpid(-1) check.
    const tovrin::ScopeGuard end([&] {
      kill(started.pid, SIGKILL);
      waitpid(started.pid, nullptr, 0);
    });
    // The start returns once the program runs.
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(started.pid) + "/exe"), "/usr/bin/sleep");
    const std::optional<ProcessFacts> facts = FactsOnceAsleep(started.pid);
    ASSERT_TRUE(facts);
    // The parent is this process itself, so no intermediate process stands between the caller and
    // the program.
    EXPECT_EQ(facts->parent, getpid());
    switch (c.group) {
      case ProgramStart::Group::Same:
        EXPECT_EQ(facts->group, getpgrp());
        EXPECT_EQ(facts->session, getsid(0));
        break;
      case ProgramStart::Group::Own:
        EXPECT_EQ(facts->group, started.pid);
        EXPECT_EQ(facts->session, getsid(0));
        break;
      case ProgramStart::Group::Session:
        EXPECT_EQ(facts->group, started.pid);
        EXPECT_EQ(facts->session, started.pid);
        break;
    }
    EXPECT_EQ(facts->folder, c.folder ? fs::path(c.folder) : here);
    const fs::path input = c.onTerminal ? terminalPath : fs::path("/dev/null");
    // With no terminal and no output given, fd 1 is expected to be whatever this test's own fd 1
    // names.
    const fs::path output = c.onTerminal ? terminalPath : c.output >= 0 ? pipe : ownFile(1);
    const fs::path errors = c.onTerminal ? terminalPath : ownFile(2);
    // Exactly three entries: the UntidyCaller's file and the pipe's read end must both be missing
    // from the child.
    EXPECT_EQ(facts->files, (std::map<int, fs::path>{{0, input}, {1, output}, {2, errors}}))
        << "none of the caller's own files, whether or not closed at exec";
    if (c.onTerminal) {
      // st_rdev is the device number of the terminal end, compared with the number of the child's
      // controlling terminal.
      EXPECT_EQ(facts->terminal, terminalStatus.st_rdev) << "the terminal became its own";
    } else if (c.group == ProgramStart::Group::Session) {
      // A new session started without a terminal is expected to have no controlling terminal,
      // which shows as 0.
      EXPECT_EQ(facts->terminal, 0u);
    }
    // Only signals 1 to 31 are checked, so SIGUSR1, blocked in the caller, must be unblocked in
    // the child and SIGUSR2 no longer ignored.
    EXPECT_EQ(facts->blockedSignals & kStandardSignals, 0u);
    EXPECT_EQ(facts->ignoredSignals & kStandardSignals, 0u);
  }
}

TEST(StartProgram, WhatCannotStartGivesTheSystemsErrorAndLeavesNoProcess) {
  const ScratchFolder folder;
  const fs::path plainFile = folder.path() / "notes";
  // The file is written without execute permission, so trying to run it is expected to give EACCES
  // even though it starts with "#!".
  std::ofstream(plainFile) << "#!/bin/sh\n";
  const struct {
    const char* name;
    fs::path program;
    fs::path workingFolder;
    int error;
  } cases[] = {
      {"no such program", folder.path() / "missing", {}, ENOENT},
      {"a file that may not be run", plainFile, {}, EACCES},
      {"a folder", folder.path(), {}, EACCES},
      {"no such folder to start in", "/bin/true", folder.path() / "gone", ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The program path alone serves as the only argument.
    const tovrin::CStringArray arguments({c.program.string()});
    const tovrin::StartedProgram started = tovrin::StartProgram(
        {.arguments = arguments,
         .workingFolder = c.workingFolder.empty() ? nullptr : c.workingFolder.c_str()});
    EXPECT_EQ(started.pid, -1);
    EXPECT_EQ(started.error, c.error) << std::strerror(started.error);
    // errno is cleared first so that the ECHILD checked below comes from this waitpid and not from
    // an earlier call.
    errno = 0;
    // With WNOHANG, a result of 0 would mean a child is still running and a pid would mean one was
    // left to reap; -1 with ECHILD means the process has no children at all.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child is left to be waited for";
    EXPECT_EQ(errno, ECHILD);
  }
}
