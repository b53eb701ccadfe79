// What an end-to-end run leaves on the machine (processes, mounts, loop
// devices, an account, folders) is undone by a guard process of its own.
// The test tells the guard each thing as it makes it; at the end it asks the
// guard to undo them and waits until that is done. Should the test process
// die first (a crash, a kill at the time limit), the guard sees its pipe
// close and undoes everything all the same. The guard runs detached from the
// test's process tree, so that whatever ends the test does not end it too.
#pragma once

#include <sys/types.h>

#include <string>

namespace endtoend {

class CleanupGuard {
 public:
  CleanupGuard();
  ~CleanupGuard();  // undoes everything, if Undo has not run
  CleanupGuard(const CleanupGuard&) = delete;
  CleanupGuard& operator=(const CleanupGuard&) = delete;

  // A process this test started (it is ended by its id and start time, so a
  // reused id is never hit).
  void process(pid_t pid);
  // Every process of this account, and every process run through sudo by it.
  void account(const std::string& name);
  void sudoersFile(const std::string& path);
  void mount(const std::string& mountPoint);
  // Detached again, its node given back to the owner it has now.
  void loopDevice(const std::string& device);
  void folder(const std::string& path);

  // Undoes everything told so far, in the reverse order of kind: processes,
  // mounts, loop devices, the account, folders. Returns when done.
  void Undo();

 private:
  void tell(const std::string& kind, const std::string& value);
  int toGuard_ = -1;
  int fromGuard_ = -1;
};

// The processes that run as the account or were run through sudo by it
// (found by their SUDO_USER), listed as "pid command" lines.
std::string ProcessesOfAccount(const std::string& name);

}  // namespace endtoend
