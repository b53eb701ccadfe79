/*
 * Reads facts about processes from /proc. AllProcesses lists the numeric entries, FactsOf parses
 * one process's stat, working folder, open descriptors and signal masks, and the other functions
 * filter AllProcesses through these readings. A process that ends between listing and reading
 * yields no facts or is skipped.
 */
#include "tests/support/Processes.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

std::vector<pid_t> AllProcesses() {
  std::vector<pid_t> pids;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    // Only all-digit names are processes; entries such as self are skipped.
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
      pids.push_back(std::stoi(name));
  }
  return pids;
}

std::optional<ProcessFacts> FactsOf(pid_t pid) {
  const fs::path proc = "/proc/" + std::to_string(pid);
  std::ifstream stat(proc / "stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  ProcessFacts facts;
  // The fields after the command name, which is in parentheses and may hold anything.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  // In stat these follow the name in order: state, parent, process group, session, terminal.
  fields >> facts.state >> facts.parent >> facts.group >> facts.session >> facts.terminal;
  std::error_code error;
  facts.folder = fs::read_symlink(proc / "cwd", error);
  for (const auto& entry : fs::directory_iterator(proc / "fd", error))
    facts.files[std::stoi(entry.path().filename().string())] = fs::read_symlink(entry, error);
  std::ifstream status(proc / "status");
  while (std::getline(status, line)) {
    // The masks are hexadecimal after the colon, hence base 16.
    const auto mask = [&] { return std::stoull(line.substr(line.find(':') + 1), nullptr, 16); };
    if (line.starts_with("SigBlk:")) facts.blockedSignals = mask();
    if (line.starts_with("SigIgn:")) facts.ignoredSignals = mask();
  }
  return facts;
}

std::optional<ProcessFacts> FactsOnceAsleep(pid_t pid) {
  std::optional<ProcessFacts> facts = FactsOf(pid);
  // Polls every 5 ms, up to 1000 times (about five seconds), for state S; the last facts seen are
  // returned even if not asleep, or nullopt once the process is gone.
  for (int look = 0; facts && facts->state != 'S' && look < 1000; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    facts = FactsOf(pid);
  }
  return facts;
}

std::vector<pid_t> RunningInGroup(pid_t group) {
  std::vector<pid_t> members;
  for (const pid_t pid : AllProcesses()) {
    const std::optional<ProcessFacts> facts = FactsOf(pid);
    // Zombies have ended but are not yet reaped, so they are left out.
    if (facts && facts->group == group && facts->state != 'Z') members.push_back(pid);
  }
  return members;
}

std::vector<pid_t> ProcessesUsing(const std::string& node) {
  std::vector<pid_t> using_;
  for (const pid_t pid : AllProcesses()) {
    std::error_code error;
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    // Incrementing with an error code ends the walk on a folder that vanishes or cannot be read,
    // rather than throwing.
    for (fs::directory_iterator fd(fds, error), last; !error && fd != last; fd.increment(error))
      if (fs::read_symlink(fd->path(), error) == node) {
        using_.push_back(pid);
        break;
      }
  }
  return using_;
}

std::vector<pid_t> ToolsUsing(const std::string& node, const std::string& command) {
  std::vector<pid_t> tools = ProcessesUsing(node);
  std::erase_if(tools, [&](pid_t pid) {
    std::ifstream name("/proc/" + std::to_string(pid) + "/comm");
    std::string named;
    std::getline(name, named);
    // Only processes whose comm equals command exactly are kept.
    return named != command;
  });
  return tools;
}
