#include "SliceWorkers.h"

#include <system_error>

namespace mennick {

SliceWorkers::SliceWorkers(size_t slices) {
  for (size_t slice = 1; slice < slices; ++slice) {
    try {
      workers_.emplace_back([this, slice] { serve(slice); });
    } catch (const std::system_error&) {
      break;  // the slices so far do the work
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
  if (count <= 1) {
    if (count) job(0);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    count_ = count;
    unfinished_ = count - 1;
    ++round_;
  }
  wake_.notify_all();
  job(0);
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return unfinished_ == 0; });
  job_ = nullptr;
}

void SliceWorkers::serve(size_t slice) {
  uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return ending_ || round_ != seen; });
    if (ending_) return;
    seen = round_;
    if (slice >= count_) continue;
    const auto* job = job_;
    lock.unlock();
    (*job)(slice);
    lock.lock();
    if (--unfinished_ == 0) done_.notify_one();
  }
}

}  // namespace mennick
