/*
 * Starts programs from argument vectors, finds system programs in a fixed list of folders, and
 * either waits for a program or leaves it running in a session of its own. RunProgram makes two
 * close-on-exec pipes and hands their write ends to tovrin::StartProgram. It then closes its own
 * copies of those write ends and polls the read ends until both reach end of file, and only then
 * reaps the child. StartDetached passes the reaping to tovrin::ReapWhenItEnds and returns as soon
 * as the start succeeds.
 */
#include "platform/ProcessRunner.h"

#include "base/CStringArray.h"
#include "base/ProgramStart.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

std::vector<std::string> argumentsOf(const std::string& program,
                                     const std::vector<std::string>& arguments) {
  // argv[0] is the program path itself, followed by the caller's arguments in order.
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

}  // namespace

std::optional<std::string> FindSystemProgram(const std::string& name) {
  // The sbin folders are searched before the bin folders, so if both /usr/sbin and /bin hold
  // `name`, the /usr/sbin one is returned.
  for (const char* folder : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
    const std::string path = folder + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return std::nullopt;
}

void ExecProgram(const std::string& program, const std::vector<std::string>& argv) {
  const tovrin::CStringArray arguments(argv);
  execv(program.c_str(), arguments.get());
}

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  ProcessResult result;
  int out[2], err[2];
  // Any early return leaves the default result: exitCode -1 and both streams empty.
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  const tovrin::CStringArray argv(argumentsOf(program, arguments));
  const pid_t pid =
      tovrin::StartProgram({.arguments = argv, .output = out[1], .errors = err[1]}).pid;
  // The parent's copies of the write ends must be closed here, or the read ends would never report
  // end of file after the child exits and the loop below would never end.
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    close(out[0]);
    close(err[0]);
    return result;
  }
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.output, &result.errors};
  int openStreams = 2;
  while (openStreams > 0) {
    // A timeout of -1 waits with no limit; an interrupted poll is retried, and any other error
    // stops reading and keeps whatever was collected.
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A stream already retired has fd -1 and is skipped; POLLHUP and POLLERR are accepted so
      // that the read below sees end of file and retires the stream.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --openStreams;
      }
    }
  }
  int status = 0;
  // Both streams are drained before waiting, so a child that fills a pipe is never blocked while
  // the parent waits for it to exit.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal leaves exitCode at -1.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingFolder) {
  const tovrin::CStringArray argv(argumentsOf(program, arguments));
  const pid_t pid = tovrin::StartProgram({.arguments = argv,
                                          .workingFolder = workingFolder.c_str(),
                                          .group = tovrin::ProgramStart::Group::Session})
                        .pid;
  if (pid < 0) return false;
  // Once started, the child is reaped from elsewhere, so this returns without waiting.
  tovrin::ReapWhenItEnds(pid);
  return true;
}

}  // namespace platform
