// Counts the processes one process starts, from the kernel's own report of
// every fork (the process-events connector; root only): a start is seen
// however briefly the new process lives, where a look at the process tree
// would miss one that ended between two looks. Threads are no starts.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>

namespace endtoend {

class ProcessStarts {
 public:
  // Counts the starts of `parent` from now until the object goes.
  explicit ProcessStarts(pid_t parent);
  ~ProcessStarts();
  ProcessStarts(const ProcessStarts&) = delete;
  ProcessStarts& operator=(const ProcessStarts&) = delete;

  // Empty when the kernel reports forks here; else why it does not.
  const std::string& failure() const { return failure_; }
  // The starts so far. Reports the kernel could not deliver (its buffer was
  // full) are counted in `lost`: a start may be among them.
  int count() const { return starts_; }
  int lost() const { return lost_; }

 private:
  void listen();

  pid_t parent_;
  int socket_ = -1;
  std::string failure_;
  std::atomic<int> starts_{0};
  std::atomic<int> lost_{0};
  std::atomic<bool> stopping_{false};
  std::thread listener_;
};

}  // namespace endtoend
