/*
 * Starts and ends background programs. Spawn forks, and the child leads a new session, sends its
 * input from /dev/null and its output and errors to the log, takes on the account and folder, then
 * runs the program. A child that fails in setup exits with 126, one whose exec fails with 127.
 * WaitForExit polls waitpid without blocking; Stop sends SIGTERM, then SIGKILL after five seconds,
 * and reaps.
 */
#include "tests/endtoend/Processes.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace endtoend {

namespace {

// The pointers refer into `texts`, which must outlive the list; the last entry is the null the
// exec calls need.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (const std::string& text : texts) list.push_back(const_cast<char*>(text.c_str()));
  list.push_back(nullptr);
  return list;
}

}  // namespace

pid_t Spawn(const Launch& launch) {
  // Everything the child needs is made before the fork.
  std::vector<char*> argv = pointers(launch.argv);
  std::vector<char*> environment = pointers(launch.environment);
  const pid_t pid = fork();
  // Here the parent gets the child's id, or -1 when the fork failed.
  if (pid != 0) return pid;
  setsid();
  const int in = open("/dev/null", O_RDONLY);
  const int out = launch.log.empty()
                      ? open("/dev/null", O_WRONLY)
                      : open(launch.log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
  // Groups come before setuid: once the uid is dropped, the process can no longer change its
  // groups.
  if (launch.as && (initgroups(launch.as->name.c_str(), launch.as->gid) != 0 ||
                    setgid(launch.as->gid) != 0 || setuid(launch.as->uid) != 0))
    _exit(126);
  if (!launch.folder.empty() && chdir(launch.folder.c_str()) != 0) _exit(126);
  // An ignored SIGPIPE would survive the exec, so the program is given the default.
  signal(SIGPIPE, SIG_DFL);
  if (launch.environment.empty())
    execv(argv[0], argv.data());
  else
    execve(argv[0], argv.data(), environment.data());
  _exit(127);
}

std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // The raw wait status, to be read with WIFEXITED and WEXITSTATUS.
    if (done == pid) return status;
    if (done < 0) return -1;  // not our child (any more)
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // Only nullopt, a child still running, goes on to SIGKILL; a -1 from a process that is no child
  // ends here.
  if (WaitForExit(pid, std::chrono::seconds(5))) return;
  kill(pid, SIGKILL);
  WaitForExit(pid, std::chrono::seconds(5));
}

}  // namespace endtoend
