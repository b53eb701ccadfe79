/*
 * Keeps the counters as atomics and prints them through the console. A background thread prints a
 * line every half second while a run is going; endRun and endBlock print under the same mutex. The
 * destructor sets quit_ under the lock, wakes the thread and joins it before the members go away.
 */
#include "Progress.h"

#include <chrono>
#include <string>

namespace mennick {

Progress::Progress(Console& console) : console_(console), thread_([this] { loop(); }) {}

Progress::~Progress() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Progress::report() {
  console_.line("Dastrel," + std::to_string(totalBytes()) + ",FilesCreated," +
                std::to_string(files_) + "," + std::to_string(cutFiles_) + "," +
                std::to_string(partialFiles_) + "," + std::to_string(leftOut_));
}

void Progress::addBadBlock() { console_.line("Dastrel,BadBlock," + std::to_string(++badBlocks_)); }

void Progress::beginRun() {
  std::lock_guard<std::mutex> lock(mutex_);
  runBytes_ = 0;
  running_ = true;
}

void Progress::endRun() {
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
  if (!inBlock_) report();
  // Run bytes move into the base, so the next beginRun's reset loses nothing from the total.
  baseBytes_ += runBytes_.exchange(0);
}

void Progress::beginBlock() {
  std::lock_guard<std::mutex> lock(mutex_);
  inBlock_ = true;
}

void Progress::endBlock() {
  std::lock_guard<std::mutex> lock(mutex_);
  inBlock_ = false;
  report();
}

void Progress::loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    // Wakes at the timeout or at the destructor's notify; quit_ is checked again so nothing is
    // printed after quitting.
    wake_.wait_for(lock, std::chrono::milliseconds(500));
    if (running_ && !quit_) report();
  }
}

}  // namespace mennick
