// One privileged shell as a window's job drives it: commands queued and run
// one after another, lines written to the tool that runs, and an end. The
// job hears back through its owner, which hands it the shell's GotLine and
// Done events.
//
// AuthenticatedJobShell serves the program; tests put a scripted tool in
// its place.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "privileged/AuthenticatedShell.h"

namespace explore {

class JobShell {
 public:
  virtual ~JobShell() = default;
  // Appends a command line; the shell runs it after those before it.
  virtual void Queue(const std::string& command) = 0;
  // Starts the shell (authenticating first), which then runs the queue; a
  // shell signed in already runs it at once.
  virtual void Start() = 0;
  // Authenticates ahead of the job, so that its Start need not wait for it;
  // nothing when the shell runs already. Nothing waits for sudo meanwhile.
  virtual void SignIn() = 0;
  // Signed in and idle, or still signing in: nothing of an earlier job runs
  // on the shell, and a job started now runs on it once it is signed in.
  virtual bool ReadyForAJob() const = 0;
  // One line to the tool that reads; only ever in answer to its prompt.
  virtual void WriteLine(const std::string& text) = 0;
  // Ends whatever runs and empties the queue, so that nothing of this job
  // runs in the next one. `reason` goes into the log.
  virtual void End(const std::string& reason) = 0;
  // The end is the job's own: the Done it raises is no failure.
  virtual bool Ending() const = 0;
  // The tools it runs now (InteractiveShell::Tools); none for a shell that
  // runs no process of its own.
  virtual std::vector<pid_t> Tools() const { return {}; }
};

class AuthenticatedJobShell : public JobShell {
 public:
  explicit AuthenticatedJobShell(gAuthenticatedShell& shell) : shell_(shell) {}
  void Queue(const std::string& command) override { shell_.commandslist.push_back(command); }
  void Start() override { shell_.Initialise(); }
  void SignIn() override { shell_.SignInAhead(); }
  bool ReadyForAJob() const override { return shell_.ReadyForAQueue(); }
  // A line the terminal could not take as written ends the tool: nothing
  // waits for an answer that never comes.
  void WriteLine(const std::string& text) override {
    if (!shell_.WriteLine(text) && shell_.IsRunning()) shell_.KillYourself("a line not written");
  }
  void End(const std::string& reason) override;
  bool Ending() const override { return ending_; }
  std::vector<pid_t> Tools() const override { return shell_.Tools(); }

 private:
  gAuthenticatedShell& shell_;
  bool ending_ = false;
};

}  // namespace explore
