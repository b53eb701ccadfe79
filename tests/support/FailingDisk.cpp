/*
 * Serves an image through the failing-sectors FUSE program and puts a read-only loop device over
 * its "disk" file. The constructor forks that program, waits for the file, then runs losetup. Any
 * setup failure is stored in failure_ and ends construction early, leaving loop_ empty, and the
 * other methods check loop_ or server_ before acting. The release_ file controls the held stretch:
 * held reads go on while it exists, and its ".waiting" twin shows that a reader is held.
 */
#include "tests/support/FailingDisk.h"

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/ProcessRunner.h"

namespace fs = std::filesystem;

namespace {

std::string runBash(const std::string& command) {
  // Standard error is folded into standard output, so a failing losetup's message comes back as
  // text.
  return platform::RunProgram("/bin/bash", {"-c", "exec 2>&1; " + command}).output;
}

}  // namespace

FailingDisk::FailingDisk(const fs::path& image, const std::vector<Stretch>& unreadable,
                         const fs::path& workFolder, std::optional<Stretch> held)
    : mountPoint_(workFolder / "failing-sectors"), release_(workFolder / "failing-sectors-go") {
  // Nothing is started here, so server_ stays -1, loop_ stays empty, and the destructor only
  // removes paths.
  if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0) {
    failure_ = "needs root and /dev/fuse";
    return;
  }
  fs::create_directories(mountPoint_);
  std::vector<std::string> arguments = {image.string(), mountPoint_.string()};
  for (const auto& [start, length] : unreadable)
    arguments.push_back(std::to_string(start) + ":" + std::to_string(length));
  if (held)
    arguments.push_back(std::to_string(held->first) + ":" + std::to_string(held->second) + ":" +
                        release_.string());
  std::string program = std::string(TOVRIN_BINARY_DIR) + "/tests/support/failing_sectors_fs";
  std::vector<char*> argv = {program.data()};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  server_ = fork();
  if (server_ == 0) {
    execv(program.c_str(), argv.data());
    // Exit code 127 ends the child if exec fails, and the wait loop below then sees it end at
    // once.
    _exit(127);
  }
  // The file appears once the file system answers; not a timing, a bound
  // against a program that never comes up.
  const fs::path disk = mountPoint_ / "disk";
  // At 10 ms a try, 500 tries bound the wait at about five seconds.
  for (int tries = 0; tries < 500 && !fs::exists(disk); ++tries) {
    if (waitpid(server_, nullptr, WNOHANG) == server_) {
      server_ = -1;
      failure_ = "the FUSE program ended at once";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!fs::exists(disk)) {
    failure_ = "the FUSE file system did not come up";
    return;
  }
  loop_ = runBash("losetup -f --show -r '" + disk.string() + "'");
  while (!loop_.empty() && loop_.back() == '\n') loop_.pop_back();
  // losetup prints the device it chose; text not starting with /dev/loop is its error message,
  // kept as the failure.
  if (loop_.rfind("/dev/loop", 0) != 0) {
    failure_ = "losetup: " + loop_;
    loop_.clear();
  }
}

void FailingDisk::Release() { std::ofstream(release_).flush(); }

bool FailingDisk::HoldsARead() const {
  std::error_code ignored;
  return fs::exists(release_.string() + ".waiting", ignored);
}

void FailingDisk::Vanish() {
  if (server_ <= 0) return;
  kill(server_, SIGKILL);
  waitpid(server_, nullptr, 0);
  server_ = -1;
}

void FailingDisk::Hold() {
  std::error_code ignored;
  fs::remove(release_, ignored);
  // Flushing the loop device's buffers makes the next read reach the file system again and wait at
  // the held stretch.
  if (!loop_.empty()) runBash("blockdev --flushbufs " + loop_);
}

FailingDisk::~FailingDisk() {
  Release();
  if (!loop_.empty()) runBash("losetup -d " + loop_);
  // A detached loop device lets its file go a moment later: the lazy
  // unmount ends the program once nothing holds the file any more.
  umount2(mountPoint_.c_str(), MNT_DETACH);
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
  std::error_code ignored;
  fs::remove(mountPoint_, ignored);
  fs::remove(release_, ignored);
  fs::remove(release_.string() + ".waiting", ignored);
}
