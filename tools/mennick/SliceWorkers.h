// Threads kept for a whole run that share out one job by slices. Each slice
// goes to whichever thread claims it first, the caller among them: the
// caller never waits for a worker that has not started yet (on a busy
// machine a woken thread may wait milliseconds for a processor), only for
// the slices workers have begun. A machine that will not start a thread
// leaves the slices to the ones it started (to the caller alone at worst).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mennick {

// `bytes` cut into `count` slices of about the same size for SliceWorkers::run:
// as many as `most`, none shorter than `least` bytes (one at the least).
struct Slices {
  Slices(size_t bytes, size_t least, size_t most);
  size_t bytes, count;
  // Where slice k begins; it ends where slice k + 1 begins.
  size_t from(size_t slice) const { return bytes * slice / count; }
};

class SliceWorkers {
 public:
  // Threads for up to `slices` slices at once: the caller and slices - 1 workers.
  explicit SliceWorkers(size_t slices);
  ~SliceWorkers();
  SliceWorkers(const SliceWorkers&) = delete;
  SliceWorkers& operator=(const SliceWorkers&) = delete;

  size_t slices() const { return workers_.size() + 1; }
  // Calls job(slice) once for each slice in [0, count), each on one thread,
  // and returns when all are done.
  void run(size_t count, const std::function<void(size_t slice)>& job);

 private:
  void serve();

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(size_t)>* job_ = nullptr;
  size_t count_ = 0, next_ = 0;
  size_t running_ = 0;  // slices that workers have claimed and not finished
  uint64_t round_ = 0;  // counts the calls of run
  bool ending_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace mennick
