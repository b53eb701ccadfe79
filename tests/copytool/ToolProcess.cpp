/*
 * Starts the tool as a child process with its standard input, output and error on three pipes, and
 * lets a test talk to it. send writes to the input. readLine takes standard output one line at a
 * time through the pendingOut_ buffer. finish closes the input, drains what is left of both
 * outputs and reaps the child; run chains the three. Text already taken by readLine is not part of
 * finish's result, and the destructor kills and reaps any child that finish did not reap.
 */
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

// Every poll waits this long, and running out counts as a hung tool rather than a slow one.
constexpr int kHangGuardMs = 60000;  // only catches a tool that never answers

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

// The pipes are close-on-exec, so the tool inherits none of their ends; dup2 gives it copies on 0,
// 1 and 2 without that flag. If a pipe cannot be made, pid_ and every descriptor stay -1.
ToolProcess::ToolProcess(const std::string& binary, const ToolOptions& options) {
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  // The tool gets the test's own environment, with extraEnvironment appended after it.
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  environment.insert(environment.end(), options.extraEnvironment.begin(),
                     options.extraEnvironment.end());
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = binary;
  char* argv[] = {program.data(), nullptr};

  pid_ = ::fork();
  // Runs in the child only: if execve fails, the child ends with status 127, which finish reports
  // as exitStatus.
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    if (options.fileSizeLimit >= 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                         static_cast<rlim_t>(options.fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(argv[0], argv, envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  toTool_ = in[1];
  fromTool_ = out[0];
  errorsFromTool_ = err[0];
  ::signal(SIGPIPE, SIG_IGN);
}

ToolProcess::~ToolProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  closeFd(toTool_);
  closeFd(fromTool_);
  closeFd(errorsFromTool_);
}

// Writes until all of text is sent. Because the constructor ignores SIGPIPE, writing to a tool
// that has ended fails instead of killing the test, and the rest of the text is dropped.
void ToolProcess::send(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(toTool_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the tool has gone: what it printed tells the test why
    done += static_cast<std::size_t>(n);
  }
}

bool ToolProcess::readSome(int fd, std::string& into, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return false;
  char chunk[65536];
  const ssize_t n = ::read(fd, chunk, sizeof chunk);
  if (n <= 0) return false;
  into.append(chunk, static_cast<std::size_t>(n));
  return true;
}

std::string ToolProcess::readLine() {
  for (;;) {
    const auto end = pendingOut_.find('\n');
    if (end != std::string::npos) {
      std::string line = pendingOut_.substr(0, end);
      // Bytes after the line feed stay in pendingOut_ for the next call or for finish.
      pendingOut_.erase(0, end + 1);
      return line;
    }
    if (!readSome(fromTool_, pendingOut_, kHangGuardMs)) {
      ADD_FAILURE() << "no complete line from the tool; held back: " << pendingOut_;
      return {};
    }
  }
}

ToolRun ToolProcess::finish() {
  closeFd(toTool_);
  ToolRun result;
  // Both outputs are drained together so that neither pipe can fill up.
  std::vector<pollfd> open{{fromTool_, POLLIN, 0}, {errorsFromTool_, POLLIN, 0}};
  std::string* sinks[] = {&pendingOut_, &err_};
  // poll skips a negative fd, so a pipe that hits end of file or an error is set to -1, and the
  // loop ends once both pipes are.
  while (open[0].fd >= 0 || open[1].fd >= 0) {
    if (::poll(open.data(), open.size(), kHangGuardMs) <= 0) {
      ADD_FAILURE() << "the tool neither printed nor ended";
      return result;
    }
    for (std::size_t i = 0; i < open.size(); ++i) {
      if (open[i].fd < 0 || open[i].revents == 0) continue;
      char chunk[65536];
      const ssize_t n = ::read(open[i].fd, chunk, sizeof chunk);
      if (n > 0)
        sinks[i]->append(chunk, static_cast<std::size_t>(n));
      else
        open[i].fd = -1;
    }
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  result.out = std::move(pendingOut_);
  result.err = std::move(err_);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

ToolRun ToolProcess::run(const std::string& binary, const std::string& input,
                         const ToolOptions& options) {
  ToolProcess tool(binary, options);
  tool.send(input);
  return tool.finish();
}
