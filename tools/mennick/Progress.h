// Progress lines, "Dastrel,<bytes>,FilesCreated,<files>,<cut>,<partial>,<left out>":
// from a thread of their own at least once a second while a run is going (a
// slow read never silences them), and once more at the end of every run, or,
// for a block of ranges given on one line (a run each), at the end of the
// block: the reader answers at the next prompt and needs no line between.
// Bytes count every byte processed since the scanner started, across runs;
// so do bad blocks and the files. Of the files written, <cut> came out cut
// short and <partial> hold unreadable blocks (as zeros); <left out> files
// were not written, for want of room.
#pragma once

#include "Console.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace mennick {

class Progress {
 public:
  explicit Progress(Console& console);
  ~Progress();

  void beginRun();
  void setRunBytes(uint64_t bytes) { runBytes_ = bytes; }
  void addFile() { ++files_; }
  void addCutFile() { ++cutFiles_; }
  void addPartialFile() { ++partialFiles_; }
  void addLeftOut() { ++leftOut_; }
  uint64_t files() const { return files_; }
  uint64_t totalBytes() const { return baseBytes_ + runBytes_; }
  // Prints "Dastrel,BadBlock,<count>" with one more bad block, counted
  // across runs as the bytes are: the windows take the count as the total.
  void addBadBlock();
  // Prints the run's last progress line, unless the run is one of a block,
  // and adds its bytes to the total.
  void endRun();
  // The runs until endBlock are one block; endBlock prints its last line.
  void beginBlock();
  void endBlock();

 private:
  void report();
  void loop();

  Console& console_;
  std::atomic<uint64_t> baseBytes_{0};
  std::atomic<uint64_t> runBytes_{0};
  std::atomic<uint64_t> files_{0};
  std::atomic<uint64_t> cutFiles_{0};
  std::atomic<uint64_t> partialFiles_{0};
  std::atomic<uint64_t> leftOut_{0};
  std::atomic<uint64_t> badBlocks_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool running_ = false;
  bool inBlock_ = false;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace mennick
