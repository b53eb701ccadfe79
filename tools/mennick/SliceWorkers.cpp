/*
 * Shares one job's slices among the caller and worker threads kept between calls. run publishes
 * the job, its count and a new round under the mutex, then wakes the workers. Every thread, the
 * caller included, claims the next free index until none is left. The caller then waits only for
 * slices that workers claimed.
 */
#include "SliceWorkers.h"

#include <algorithm>
#include <system_error>

namespace mennick {

Slices::Slices(size_t bytes, size_t least, size_t most)
    : bytes(bytes), count(std::clamp<size_t>(bytes / std::max<size_t>(least, 1), 1, most)) {}

SliceWorkers::SliceWorkers(size_t slices) {
  for (size_t worker = 1; worker < slices; ++worker) {
    try {
      workers_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
      break;  // the threads so far do the work
    }
  }
}

SliceWorkers::~SliceWorkers() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void SliceWorkers::run(size_t count, const std::function<void(size_t)>& job) {
  if (count <= 1 || workers_.empty()) {
    for (size_t slice = 0; slice < count; ++slice) job(slice);
    return;
  }
  std::unique_lock lock(mutex_);
  job_ = &job;
  count_ = count;
  next_ = 0;
  // Each worker compares round_ with the round it last served, so a new call wakes it even if the
  // count is unchanged.
  ++round_;
  lock.unlock();
  wake_.notify_all();
  lock.lock();
  while (next_ < count_) {
    const size_t slice = next_++;
    lock.unlock();
    job(slice);
    lock.lock();
  }
  // next_ has reached count_ here, so no new claims follow; running_ falls to 0 once the claimed
  // slices end.
  done_.wait(lock, [this] { return running_ == 0; });
  job_ = nullptr;
}

void SliceWorkers::serve() {
  uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return ending_ || round_ != seen; });
    if (ending_) return;
    seen = round_;
    while (next_ < count_) {
      const size_t slice = next_++;
      ++running_;
      // The job pointer is taken while the lock is held, before the lock is released.
      const auto* job = job_;
      lock.unlock();
      (*job)(slice);
      lock.lock();
      if (--running_ == 0) done_.notify_one();
    }
  }
}

}  // namespace mennick
