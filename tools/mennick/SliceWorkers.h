// Threads kept for a whole run that share out one job by slices: the
// calling thread takes the first slice and the workers the others, and the
// call returns once every slice is done. A machine that will not start a
// thread leaves the slices to the ones it started (to the caller alone at
// worst).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mennick {

class SliceWorkers {
 public:
  // Up to `slices` slices: the caller's and slices - 1 workers'.
  explicit SliceWorkers(size_t slices);
  ~SliceWorkers();
  SliceWorkers(const SliceWorkers&) = delete;
  SliceWorkers& operator=(const SliceWorkers&) = delete;

  size_t slices() const { return workers_.size() + 1; }
  // Calls job(slice) once for each slice in [0, count), count <= slices(),
  // and returns when all are done.
  void run(size_t count, const std::function<void(size_t slice)>& job);

 private:
  void serve(size_t slice);

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(size_t)>* job_ = nullptr;
  size_t count_ = 0;
  uint64_t round_ = 0;  // counts the calls of run
  size_t unfinished_ = 0;
  bool ending_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace mennick
