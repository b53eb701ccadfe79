// Starting the programs a run needs in the background (the screen, the FAT
// driver, the program itself as the account) and ending them by their ids.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace endtoend {

struct Launch {
  std::vector<std::string> argv;         // argv[0] is the program's path
  std::vector<std::string> environment;  // the whole environment; empty: this process's
  std::string log;                       // standard output and error go here (appended)
  std::string folder;                    // the working folder; empty: this process's
  struct Account {
    std::string name;
    uid_t uid;
    gid_t gid;
  };
  std::optional<Account> as;  // runs as this account (with its groups)
};

// The started process's id (it leads a session of its own); -1 when it could
// not be started.
pid_t Spawn(const Launch& launch);

// Waits for the child to end; its wait status, or nullopt when it still runs.
std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds limit);

// Ends the child (SIGTERM, then SIGKILL) and reaps it.
void Stop(pid_t pid);

}  // namespace endtoend
