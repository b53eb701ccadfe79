#include "framework/InteractiveShell.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <utility>
#include <vector>

#include "base/CStringArray.h"
#include "base/ProgramStart.h"
#include "framework/ClosedShellEnding.h"
#include "framework/ReadAvailable.h"
#include "base/ReapKilled.h"

namespace fw {

namespace {

// How often a running program is checked for having ended: the terminal stays
// open after bash has gone while a background child still holds it.
constexpr int kExitCheckMilliseconds = 50;

std::vector<std::string> argumentsFor(std::string_view command) {
  if (command == "bash") return {"/bin/bash", "--noprofile", "--norc", "--noediting", "-i"};
  return {"/bin/bash", "-c", std::string(command)};
}

void setCloseOnExec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

}  // namespace

InteractiveShell::InteractiveShell() {
  environment_.Set("LC_ALL", "C");
  environment_.Set("TERM", "dumb");
  environment_.Set("HISTFILE", "/dev/null");
  QObject::connect(&exitCheck_, &QTimer::timeout, [this] { checkForExit(); });
}

InteractiveShell::~InteractiveShell() { Close(); }

void InteractiveShell::OnDataAvailable(std::function<void()> handler) {
  dataAvailableHandler_ = std::move(handler);
}
void InteractiveShell::OnCompleted(std::function<void()> handler) {
  completedHandler_ = std::move(handler);
}

void InteractiveShell::Event_DataAvailable() { CallHandler(dataAvailableHandler_); }

void InteractiveShell::Event_Completed() { CallHandler(completedHandler_); }

bool InteractiveShell::Execute(std::string_view command) {
  if (IsRunning()) return false;
  int master = -1, terminal = -1;
  if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) return false;
  setCloseOnExec(master);
  setCloseOnExec(terminal);
  termios settings{};
  tcgetattr(terminal, &settings);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
  tcsetattr(terminal, TCSANOW, &settings);

  char terminalPath[64];
  const bool named = ptsname_r(master, terminalPath, sizeof terminalPath) == 0;
  const tovrin::CStringArray arguments(argumentsFor(command));
  const tovrin::CStringArray variables(environment_.Entries());
  const pid_t pid = named ? tovrin::StartProgram({.arguments = arguments,
                                                  .variables = &variables,
                                                  .group = tovrin::ProgramStart::Group::Session,
                                                  .terminal = terminalPath})
                                .pid
                          : -1;
  close(terminal);
  if (pid < 0) {
    close(master);
    return false;
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  pid_ = pid;
  master_ = master;
  outputReady_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
  QObject::connect(outputReady_.get(), &QSocketNotifier::activated, [this] {
    const auto witness = liveness_.Watch();
    if (takeOutput()) Event_DataAvailable();
    if (witness.Alive() && IsRunning() && outputReady_ && !outputReady_->isEnabled())
      checkForExit();
  });
  exitCheck_.start(kExitCheckMilliseconds);
  return true;
}

// Reads what the terminal holds; true when something new arrived. At the end
// of the output (the terminal reports EIO once no process holds it) reading
// stops.
bool InteractiveShell::takeOutput() {
  if (master_ < 0) return false;
  const size_t before = buffer_.size();
  if (!fw::readAvailable(master_, buffer_) && outputReady_) outputReady_->setEnabled(false);
  return buffer_.size() != before;
}

void InteractiveShell::checkForExit() {
  if (!IsRunning() || waitpid(pid_, nullptr, WNOHANG) != pid_) return;
  pid_ = -1;
  const auto witness = liveness_.Watch();
  if (takeOutput()) Event_DataAvailable();
  if (!witness.Alive()) return;
  releaseTerminal();
  Event_Completed();
}

std::vector<pid_t> InteractiveShell::Tools() const {
  return IsRunning() ? ShellTools(pid_) : std::vector<pid_t>{};
}

pid_t InteractiveShell::ForegroundProcessGroup() const {
  if (!IsRunning() || master_ < 0) return -1;
  return tcgetpgrp(master_);
}

bool InteractiveShell::Write(std::string_view text) {
  while (!text.empty()) {
    if (!IsRunning()) return false;
    const ssize_t count = write(master_, text.data(), text.size());
    if (count > 0) {
      text.remove_prefix(static_cast<size_t>(count));
    } else if (count < 0 && errno == EAGAIN) {
      // The terminal's input is full until the program reads; wait for room
      // while checking that the program is still there.
      pollfd room{master_, POLLOUT, 0};
      poll(&room, 1, kExitCheckMilliseconds);
      siginfo_t ended{};
      waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT);
      if (ended.si_pid == pid_) return false;  // Completed follows from the event loop
    } else if (!(count < 0 && errno == EINTR)) {
      return false;
    }
  }
  return true;
}

bool InteractiveShell::WriteLine(std::string_view text) {
  std::string line(text);
  line += '\n';
  return Write(line);
}

std::string InteractiveShell::ReadAll() {
  std::string data;
  data.swap(buffer_);
  return data;
}

void InteractiveShell::Close() {
  if (IsRunning()) {
    // Bash is stopped, so that it starts nothing more (the rest of a command
    // line), and its commands get SIGTERM.
    kill(pid_, SIGSTOP);
    SignalCommands(pid_, master_, SIGTERM);
    takeOutput();
    const pid_t shell = std::exchange(pid_, -1);
    if (RunsCommands(shell)) {
      // They end, and bash and the terminal after them, on a thread of their own.
      const int master = std::exchange(master_, -1);
      releaseTerminal();
      EndClosedShell(shell, master);
    } else {
      kill(shell, SIGKILL);
      tovrin::ReapKilled(shell);
    }
  }
  releaseTerminal();
}

void InteractiveShell::releaseTerminal() {
  exitCheck_.stop();
  if (outputReady_) {
    outputReady_->setEnabled(false);
    outputReady_.release()->deleteLater();  // may be inside its own signal
  }
  if (master_ >= 0) {
    close(master_);
    master_ = -1;
  }
}

}  // namespace fw
