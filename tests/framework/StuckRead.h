// A read that cannot end: a file on a FAT volume read through FUSE's FAT
// driver, whose disk holds every read of the file's second half. A command
// stuck there cannot end even when killed, until the disk answers: its close
// on the way out waits for the driver, which waits for the disk. Needs root
// and the FAT and FUSE tools; skipped otherwise.
#pragma once

#include <sys/types.h>

#include <future>
#include <memory>
#include <string>
#include <thread>

#include "tests/framework/TempFolder.h"
#include "tests/support/FailingDisk.h"

class StuckRead : public TempFolder {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A command line that reads the held bytes and nothing else.
  std::string readCommand() const;
  // Whether the process waits in a read that has reached the disk.
  bool stuck(pid_t reader) const;
  // Whether the process has ended and been reaped.
  static bool reaped(pid_t process);

  std::unique_ptr<FailingDisk> disk;

  // Lets the disk answer after a minute, should what is tested wait for it,
  // so that the test ends all the same; no timing.
  class LastResort {
   public:
    explicit LastResort(FailingDisk& disk);
    ~LastResort();
    // Stops it; whether it had to let the disk answer.
    bool answered();

   private:
    std::promise<void> stop_;
    bool answered_ = false;
    std::thread thread_;
  };

 private:
  std::string volume_;
};
