#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Runs the copy tool as a child process over pipes, the way the application
// drives it, and collects what it prints.
struct ToolRun {
  std::string out;
  std::string err;
  int exitStatus = -1;  // -1 when the tool did not exit normally
};

struct ToolOptions {
  std::vector<std::string> extraEnvironment;  // NAME=value
  long long fileSizeLimit = -1;               // RLIMIT_FSIZE for the tool, -1: none
};

class ToolProcess {
 public:
  ToolProcess(const std::string& binary, const ToolOptions& options = {});
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  // Sends text to the tool's input.
  void send(const std::string& text);
  // Waits for one line of output (without its line feed); "" with a test
  // failure when none comes within a generous deadlock guard.
  std::string readLine();
  // Closes the input, reads everything left and waits for the tool's end.
  ToolRun finish();

  // Feeds the whole input at once, then closes it.
  static ToolRun run(const std::string& binary, const std::string& input,
                     const ToolOptions& options = {});

 private:
  bool readSome(int fd, std::string& into, int timeoutMs);

  pid_t pid_ = -1;
  int toTool_ = -1;
  int fromTool_ = -1;
  int errorsFromTool_ = -1;
  std::string pendingOut_;
  std::string err_;
};
