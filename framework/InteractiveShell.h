// The interactive shell: a program on a pseudo-terminal whose output arrives
// as it comes (DataAvailable) and which ends with Completed.
//
// Execute("bash") starts `/bin/bash --noprofile --norc --noediting -i`; any
// other command line runs through `/bin/bash -c`. The terminal does not echo
// what is written to it. The environment starts as the program's own with
// LC_ALL=C, TERM=dumb and HISTFILE=/dev/null (no history file), which the owner
// may change before Execute; the program-wide PATH prefix applies.
#pragma once

#include <sys/types.h>

#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Liveness.h"
#include "framework/ShellEnvironment.h"

class QSocketNotifier;

namespace fw {

class InteractiveShell {
 public:
  InteractiveShell();
  virtual ~InteractiveShell();
  InteractiveShell(const InteractiveShell&) = delete;
  InteractiveShell& operator=(const InteractiveShell&) = delete;

  void OnDataAvailable(std::function<void()> handler);
  void OnCompleted(std::function<void()> handler);

  // Starts the command; false when it is already running or could not start.
  bool Execute(std::string_view command);

  // Writes to the program's terminal; false when it is not running.
  bool Write(std::string_view text);
  bool WriteLine(std::string_view text);
  // All output received and not read yet; the buffer is emptied.
  std::string ReadAll();

  bool IsRunning() const { return pid_ > 0; }
  // The process id of bash (or of the command), 0 when none runs.
  pid_t PID() const { return pid_ > 0 ? pid_ : 0; }
  // The terminal's foreground process group (the job now running, or bash
  // itself when idle); -1 when nothing runs.
  pid_t ForegroundProcessGroup() const;
  // The programs it runs now at the ends of its chains of processes (the
  // tools themselves, not the sudo that runs them: ShellTools); none when
  // nothing runs. Taken before Close, they tell afterwards whether a tool
  // has ended (ProcessesEnd).
  std::vector<pid_t> Tools() const;

  // Ends it without waiting for its commands: bash starts nothing more, and
  // its commands (the terminal's foreground process group and bash's
  // children) get SIGTERM. Bash idle, it gets SIGKILL and is reaped (or, when
  // even that cannot end it yet, later: see ReapKilled); else the commands,
  // bash and the terminal end on a thread of their own (EndClosedShell).
  // Output not read yet stays for ReadAll. The owner asked for it, so no
  // Completed follows.
  void Close();

  ShellEnvironment& Environment() { return environment_; }

 protected:
  virtual void Event_DataAvailable();
  virtual void Event_Completed();
  // Asked after calling out: false once a handler has deleted the shell.
  Liveness::Witness Watch() const { return liveness_.Watch(); }

 private:
  bool takeOutput();
  void checkForExit();
  void releaseTerminal();

  std::function<void()> dataAvailableHandler_;
  std::function<void()> completedHandler_;
  ShellEnvironment environment_;
  std::string buffer_;
  pid_t pid_ = -1;
  int master_ = -1;
  std::unique_ptr<QSocketNotifier> outputReady_;
  QTimer exitCheck_;
  Liveness liveness_;  // a handler may delete its shell
};

}  // namespace fw
