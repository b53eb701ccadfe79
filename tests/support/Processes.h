// The processes the tests look for among all of the machine's.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Every process id listed in /proc.
std::vector<pid_t> AllProcesses();

// What the system says of one process.
struct ProcessFacts {
  char state = '?';  // R, S, Z (a zombie: ended, not waited for) and so on
  pid_t parent = 0, group = 0, session = 0;
  unsigned terminal = 0;  // its controlling terminal's device number; 0 for none
  std::filesystem::path folder;
  std::map<int, std::filesystem::path> files;  // each open descriptor and what it is
  std::uint64_t blockedSignals = 0, ignoredSignals = 0;
};

// nullopt once the process is gone (and waited for).
std::optional<ProcessFacts> FactsOf(pid_t pid);
// The same for a program just started that then sleeps, once it sleeps (five
// seconds at most): until its loader is done, it may hold a library open.
std::optional<ProcessFacts> FactsOnceAsleep(pid_t pid);

// The processes of a process group that have not ended (zombies left out).
std::vector<pid_t> RunningInGroup(pid_t group);

// The processes that hold the device node `node` open.
std::vector<pid_t> ProcessesUsing(const std::string& node);
// Of them, those whose command is `command` ("Mennick"): the tool that reads
// the device, not another program's probe of it.
std::vector<pid_t> ToolsUsing(const std::string& node, const std::string& command);
