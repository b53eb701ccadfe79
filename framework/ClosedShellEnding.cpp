#include "framework/ClosedShellEnding.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/ReapKilled.h"

namespace fw {

namespace {

constexpr auto kCommandEndCheck = std::chrono::milliseconds(10);

// Whether process `pid` is there and has not ended (no zombie).
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The state follows the command name, which is in parentheses.
  const size_t nameEnd = line.rfind(')');
  return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] != 'Z' &&
         line[nameEnd + 2] != 'X';
}

// The children of `parent` that have not ended (zombies are left out); none
// when the system does not list them.
std::vector<pid_t> runningChildren(pid_t parent) {
  const std::string task = "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent);
  std::ifstream list(task + "/children");
  std::vector<pid_t> children;
  for (pid_t child; list >> child;)
    if (running(child)) children.push_back(child);
  return children;
}

// The endings under way. Never destroyed: a thread that outlasts the wait at
// the program's end still finds it.
struct Endings {
  std::mutex mutex;
  std::condition_variable ended;
  int underWay = 0;
};

Endings& endings() {
  static auto* all = new Endings;
  return *all;
}

// At the program's end the endings under way are waited for: a thread cut
// short would leave its commands running.
struct WaitAtProgramEnd {
  ~WaitAtProgramEnd() {
    Endings& all = endings();
    std::unique_lock lock(all.mutex);
    all.ended.wait_for(lock, kClosedShellEnding, [&] { return all.underWay == 0; });
  }
} waitAtProgramEnd;

void endShell(pid_t shell, int master) {
  const auto deadline = std::chrono::steady_clock::now() + kCommandEndGrace;
  while (RunsCommands(shell)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      SignalCommands(shell, master, SIGKILL);
      break;
    }
    std::this_thread::sleep_for(kCommandEndCheck);
    SignalCommands(shell, master, SIGTERM);
  }
  kill(shell, SIGKILL);
  tovrin::ReapKilled(shell);
  close(master);
}

}  // namespace

bool RunsCommands(pid_t shell) { return !runningChildren(shell).empty(); }

std::vector<pid_t> ShellTools(pid_t shell) {
  std::vector<pid_t> tools;
  std::vector<pid_t> parents = {shell};
  while (!parents.empty()) {
    const pid_t parent = parents.back();
    parents.pop_back();
    const std::vector<pid_t> children = runningChildren(parent);
    if (children.empty() && parent != shell) tools.push_back(parent);
    parents.insert(parents.end(), children.begin(), children.end());
  }
  return tools;
}

bool ProcessesEnd(const std::vector<pid_t>& processes, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (std::none_of(processes.begin(), processes.end(), running)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kCommandEndCheck);
  }
}

void SignalCommands(pid_t shell, int master, int signal) {
  const pid_t foreground = tcgetpgrp(master);
  if (foreground > 0) kill(-foreground, signal);
  for (const pid_t child : runningChildren(shell)) kill(child, signal);
}

void EndClosedShell(pid_t shell, int master) {
  Endings& all = endings();
  {
    const std::lock_guard lock(all.mutex);
    ++all.underWay;
  }
  const auto body = [shell, master, &all] {
    endShell(shell, master);
    const std::lock_guard lock(all.mutex);
    --all.underWay;
    all.ended.notify_all();
  };
  try {
    std::thread(body).detach();
  } catch (const std::system_error&) {
    body();  // no thread to spare: it ends here
  }
}

}  // namespace fw
