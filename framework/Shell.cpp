#include "framework/Shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "base/CStringArray.h"
#include "base/ProgramStart.h"
#include "framework/ReadAvailable.h"
#include "base/ReapKilled.h"
#include "framework/Thread.h"

namespace fw {

namespace {

// How often a waiting command is checked for having ended: its output pipe
// may stay open after bash is gone (a background child holds it).
constexpr int kExitCheckMilliseconds = 10;

Shell::CommandInterceptor& commandInterceptor() {
  static Shell::CommandInterceptor interceptor;
  return interceptor;
}

std::string withCarriageReturns(std::string text) {
  std::replace(text.begin(), text.end(), '\n', '\r');
  return text;
}

// One `bash -c` in a process group of its own, writing stdout and stderr into
// one pipe. The destructor kills whatever is still running and reaps bash.
class ChildProcess {
 public:
  ChildProcess(std::string_view command, const ShellEnvironment& environment) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    readFd_ = pipeFds[0];
    fcntl(readFd_, F_SETFL, fcntl(readFd_, F_GETFL) | O_NONBLOCK);

    const tovrin::CStringArray arguments({"/bin/bash", "-c", std::string(command)});
    const tovrin::CStringArray variables(environment.Entries());
    pid_ = tovrin::StartProgram({.arguments = arguments,
                                 .variables = &variables,
                                 .output = pipeFds[1],
                                 .errors = pipeFds[1],
                                 .group = tovrin::ProgramStart::Group::Own})
               .pid;
    close(pipeFds[1]);
  }

  ~ChildProcess() {
    if (pid_ > 0 && !exited_) {
      killGroup();
      tovrin::ReapKilled(pid_);
    }
    if (readFd_ >= 0) close(readFd_);
  }

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  int outputFd() const { return readFd_; }
  bool outputClosed() const { return outputClosed_; }
  std::string& output() { return output_; }
  int exitCode() const {
    if (WIFEXITED(status_)) return WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
    return -1;
  }

  // Takes what output is there; true once bash has ended and its output has been read.
  bool pump() {
    takeOutput();
    if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) {
      exited_ = true;
      takeOutput();
    }
    return exited_;
  }

  // Kills the command; bash is reaped now or, when it cannot end yet, later.
  void stop() {
    killGroup();
    tovrin::ReapKilled(pid_, &status_);
    exited_ = true;
    takeOutput();
  }

 private:
  void killGroup() { kill(-pid_, SIGKILL); }

  void takeOutput() {
    if (!outputClosed_) outputClosed_ = !fw::readAvailable(readFd_, output_);
  }

  pid_t pid_ = -1;
  int readFd_ = -1;
  int status_ = 0;
  bool exited_ = false;
  bool outputClosed_ = false;
  std::string output_;
};

using Clock = std::chrono::steady_clock;

// Blocks the caller until the command ends or the deadline passes; true when it ended.
bool waitBlocking(ChildProcess& child, std::optional<Clock::time_point> deadline) {
  while (!child.pump()) {
    int slice = kExitCheckMilliseconds;
    if (deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
      if (left.count() <= 0) return false;
      slice = static_cast<int>(std::min<long>(slice, left.count()));
    }
    pollfd output{child.outputFd(), POLLIN, 0};
    poll(&output, child.outputClosed() ? 0 : 1, slice);
  }
  return true;
}

// Suspends the current thread until the command ends or the time-out passes;
// true when it ended.
bool waitInThread(Thread& thread, ChildProcess& child, int timeOut) {
  QSocketNotifier outputReady(child.outputFd(), QSocketNotifier::Read);
  QObject::connect(&outputReady, &QSocketNotifier::activated, [&thread] { thread.Wake(); });
  QTimer exitCheck;
  QObject::connect(&exitCheck, &QTimer::timeout, [&thread] { thread.Wake(); });
  exitCheck.start(kExitCheckMilliseconds);
  bool expired = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [&thread, &expired] {
    expired = true;
    thread.Wake();
  });
  if (timeOut > 0) deadline.start(timeOut);
  while (!child.pump()) {
    if (expired) return false;
    if (child.outputClosed()) outputReady.setEnabled(false);
    thread.Wait();
  }
  return true;
}

}  // namespace

void Shell::setCommandInterceptor(CommandInterceptor interceptor) {
  commandInterceptor() = std::move(interceptor);
}

void Shell::Execute(std::string_view command) {
  result_.clear();
  errorCode_ = -1;
  timedOut_ = false;
  if (const auto& intercept = commandInterceptor()) {
    if (auto answer = intercept(command, environment_)) {
      result_ = withCarriageReturns(std::move(answer->output));
      errorCode_ = answer->exitCode;
      return;
    }
  }
  ChildProcess child(command, environment_);
  if (!child.started()) return;
  Thread* thread = Thread::Current();
  bool ended;
  if (thread) {
    ended = waitInThread(*thread, child, timeOut_);
  } else {
    std::optional<Clock::time_point> deadline;
    if (timeOut_ > 0) deadline = Clock::now() + std::chrono::milliseconds(timeOut_);
    ended = waitBlocking(child, deadline);
  }
  if (ended) {
    errorCode_ = child.exitCode();
  } else {
    child.stop();
    timedOut_ = true;
  }
  result_ = withCarriageReturns(std::move(child.output()));
}

}  // namespace fw
