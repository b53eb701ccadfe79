/*
 * Builds a read that the test can hold at the disk. A megabyte of pseudo-random bytes is copied
 * onto a new FAT image. The image's offset of one 4096-byte stretch of that file is looked up, and
 * the image is wrapped in a FailingDisk that holds reads of that stretch. The disk's loop device
 * is then mounted read-only through fusefat. Tests run readCommand, poll stuck and reaped, and may
 * start a LastResort. TearDown releases the disk before the volume is unmounted.
 */
#include "tests/framework/StuckRead.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <sys/syscall.h>
#include <vector>

#include "platform/ProcessRunner.h"
#include "tests/support/WholeFile.h"

namespace {

// 512 << 10 is 524288, which is halfway into the 1 MiB file. readCommand divides it by
// kHeldLength, giving skip=128.
constexpr uint64_t kHeldInTheFile = 512 << 10;
constexpr size_t kHeldLength = 4096;

// Returns false when the program cannot be found, as well as when it exits with a nonzero code.
bool run(const std::string& program, const std::vector<std::string>& arguments) {
  const std::optional<std::string> path = platform::FindSystemProgram(program);
  return path && platform::RunProgram(*path, arguments).exitCode == 0;
}

}  // namespace

void StuckRead::SetUp() {
  TempFolder::SetUp();
  for (const char* tool : {"mkfs.vfat", "mcopy", "fusefat", "losetup", "umount"})
    if (!platform::FindSystemProgram(tool)) GTEST_SKIP() << tool << " is needed";
  // The bytes come from a fixed-seed generator, so the stretch can later be found in the image by
  // its content alone.
  std::string bytes(1 << 20, '\0');
  std::mt19937 random(51);
  for (char& byte : bytes) byte = static_cast<char>(random());
  const std::filesystem::path file = folder / "FILE.BIN", image = folder / "disk.img";
  std::ofstream(file, std::ios::binary) << bytes;
  ASSERT_TRUE(run("mkfs.vfat", {"-C", image.string(), "16000"}));
  // Running through env sets MTOOLS_SKIP_CHECK for mcopy only; "::/" is the root of the image
  // named by -i.
  ASSERT_TRUE(run("env", {"MTOOLS_SKIP_CHECK=1", *platform::FindSystemProgram("mcopy"), "-i",
                          image.string(), file.string(), "::/"}));
  // This is where mcopy placed the file's bytes at kHeldInTheFile, which is the image offset the
  // disk must hold.
  const size_t held = ReadWholeFile(image).find(bytes.substr(kHeldInTheFile, kHeldLength));
  ASSERT_NE(held, std::string::npos);
  disk = std::make_unique<FailingDisk>(image, std::vector<FailingDisk::Stretch>{}, folder,
                                       FailingDisk::Stretch{held, kHeldLength});
  if (!disk->failure().empty()) GTEST_SKIP() << disk->failure();
  volume_ = (folder / "volume").string();
  std::filesystem::create_directory(volume_);
  // The volume is mounted from the loop device rather than the image, so the driver's reads pass
  // through the disk.
  ASSERT_TRUE(run("fusefat", {"-o", "ro", disk->loop(), volume_}));
}

void StuckRead::TearDown() {
  // The disk is released before the lazy unmount so that a stuck reader and the driver can finish.
  // The disk object is destroyed only after the volume is detached.
  if (disk) disk->Release();
  if (!volume_.empty()) run("umount", {"-l", volume_});
  disk.reset();
  TempFolder::TearDown();
}

std::string StuckRead::readCommand() const {
  return "exec dd if='" + volume_ + "/FILE.BIN' of=/dev/null bs=" + std::to_string(kHeldLength) +
         " count=1 skip=" + std::to_string(kHeldInTheFile / kHeldLength);
}

bool StuckRead::stuck(pid_t reader) const {
  long call = -1;
  // The first field of /proc/<pid>/syscall is the number of the call the process is blocked in.
  std::istringstream(ReadWholeFile("/proc/" + std::to_string(reader) + "/syscall")) >> call;
  return call == SYS_read && disk->HoldsARead();
}

// A zombie keeps its /proc entry, so the entry vanishes only once the process has been reaped.
bool StuckRead::reaped(pid_t process) {
  return !std::filesystem::exists("/proc/" + std::to_string(process));
}

// stop_ is declared before thread_, so the promise already exists when the capture takes its
// future. If no stop arrives within 60 seconds, the thread records that and releases the disk.
StuckRead::LastResort::LastResort(FailingDisk& disk)
    : thread_([this, &disk, stopped = stop_.get_future()] {
        if (stopped.wait_for(std::chrono::seconds(60)) == std::future_status::ready) return;
        answered_ = true;
        disk.Release();
      }) {}

StuckRead::LastResort::~LastResort() { answered(); }

// The joinable check keeps a second call, such as the destructor's after an explicit call, from
// setting the promise twice. answered_ is read after join, so it sees the thread's write.
bool StuckRead::LastResort::answered() {
  if (thread_.joinable()) {
    stop_.set_value();
    thread_.join();
  }
  return answered_;
}
