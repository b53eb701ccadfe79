// The synchronous shell: runs one command line through `/bin/bash -c` and
// returns its whole output, standard error merged into standard output, with
// every line feed turned into a carriage return (callers split lines at CR).
//
// Inside a cooperative thread, Execute suspends the thread until the command
// ends, and the other threads and the event loop keep running meanwhile.
// Outside a thread it blocks its caller.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "framework/ShellEnvironment.h"

namespace fw {

class Shell {
 public:
  // What an intercepted command line printed (standard error merged) and its exit code.
  struct CommandAnswer {
    CommandAnswer(std::string text, int code = 0) : output(std::move(text)), exitCode(code) {}
    std::string output;
    int exitCode;
  };
  // Asked with the command line and the environment the shell would run it in.
  using CommandInterceptor = std::function<std::optional<CommandAnswer>(
      std::string_view command, const ShellEnvironment& environment)>;

  // Program-wide: a command line for which the interceptor returns an answer
  // is not run; the answer's text is the output (line feeds turned into CR,
  // as always) with its exit code. An empty function removes the interceptor.
  static void setCommandInterceptor(CommandInterceptor interceptor);

  void Execute(std::string_view command);

  const std::string& Result() const { return result_; }
  // The command's exit code; 128 + N when signal N ended it; -1 when bash could
  // not be started or the time-out ended the command.
  int ErrorCode() const { return errorCode_; }
  bool TimedOut() const { return timedOut_; }

  // Milliseconds after which the command and everything it started is killed
  // (the output read so far is kept; a command that cannot end yet does not
  // keep Execute waiting, see ReapKilled); 0 means no limit.
  int TimeOut() const { return timeOut_; }
  void SetTimeOut(int milliseconds) { timeOut_ = milliseconds < 0 ? 0 : milliseconds; }

  ShellEnvironment& Environment() { return environment_; }

 private:
  ShellEnvironment environment_;
  std::string result_;
  int errorCode_ = 0;
  bool timedOut_ = false;
  int timeOut_ = 0;
};

}  // namespace fw
