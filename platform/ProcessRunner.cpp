#include "platform/ProcessRunner.h"

#include "base/CStringArray.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// In a child between fork and exec: every open file from 3 on is closed at
// the exec, whoever opened it without close-on-exec (a stream of the C++
// library, a library's own file). Only calls that are safe after a fork.
void CloseOnExecFromThree() {
  if (syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  rlimit limit{};
  const int last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < (1U << 20)
                       ? static_cast<int>(limit.rlim_cur)
                       : (1 << 20);
  for (int fd = 3; fd < last; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

void StandardInputFromNull() {
  const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null >= 0) dup2(null, 0);
}

}  // namespace

std::optional<std::string> FindSystemProgram(const std::string& name) {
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
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const tovrin::CStringArray pointers(
      std::move(argv));  // built before fork: no allocation in the child

  const pid_t pid = fork();
  if (pid == 0) {
    StandardInputFromNull();
    dup2(out[1], 1);
    dup2(err[1], 2);
    CloseOnExecFromThree();
    execv(program.c_str(), pointers.get());
    _exit(127);
  }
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
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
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
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingFolder) {
  // The program is started by a short-lived child and so belongs to no one
  // here; a close-on-exec pipe brings back the error of an exec that failed.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const tovrin::CStringArray pointers(std::move(argv));  // no allocation after the fork

  const pid_t starter = fork();
  if (starter == 0) {
    setsid();
    const pid_t started = fork();
    if (started == 0) {
      StandardInputFromNull();
      CloseOnExecFromThree();
      if (chdir(workingFolder.c_str()) == 0) execv(program.c_str(), pointers.get());
    }
    if (started <= 0) {
      const int error = errno;
      (void)!write(report[1], &error, sizeof error);
    }
    _exit(0);
  }
  close(report[1]);
  if (starter > 0) {
    while (waitpid(starter, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  int error = 0;
  ssize_t got;
  while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  return starter > 0 && got == 0;
}

}  // namespace platform
