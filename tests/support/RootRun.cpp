/*
 * Sets up and undoes the state that root-only tool tests share. SetUp skips the test unless the
 * process is root and the tools exist, then makes the work folder and sets the program's paths.
 * attachLoop, mountLoop and mountTmpfs record each loop device and mount they make, so TearDown
 * can undo them whether the test passed, failed or stopped early. TearDown undoes the mounts
 * first, then the loop devices, then removes the work folder.
 */
#include "tests/support/RootRun.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/ProcessRunner.h"
#include "shared/FileSystemHelpers.h"
#include "shared/Globals.h"
#include "shared/ProgramState.h"

namespace fs = std::filesystem;

std::string RunCommand(const std::string& command) {
  // "exec 2>&1" sends the shell's error stream into its output, so callers get both in one string;
  // only the output field is returned.
  return platform::RunProgram("/bin/bash", {"-c", "exec 2>&1; " + command}).output;
}

void RootRunFixture::SetUp() {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: loop devices and the real sudo";
  // command -v prints one line for each command it finds, so "5\n" means all five exist; mcopy is
  // checked as the sign of mtools.
  if (RunCommand("command -v losetup mkfs.vfat mcopy mkfs.ext4 sudo | wc -l") != "5\n")
    GTEST_SKIP() << "needs losetup, mkfs.vfat, mtools, mkfs.ext4 and sudo";
  for (const char* name :
       {"TOVRIN_SYSFS_ROOT", "TOVRIN_DEV_ROOT", "TOVRIN_MOUNTINFO", "TOVRIN_UDEV_DB"})
    unsetenv(name);
  std::string pattern = (fs::temp_directory_path() / "tovrin-root-run-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  work_ = pattern;
  gVarnholtGlobals1::SetExecutableFile(std::filesystem::path(TOVRIN_BUNDLE_DIR) / "MacOS" /
                                       "Tovrin");
  gVarnholtGlobals1::gCDBuild = false;
  Globals::Application_SetCLIPaths();
  gVarnholtGlobals1::gRootPass = std::string(gVarnholtGlobals1::kNoPasswordMarker);
}

void RootRunFixture::TearDown() {
  // Mounts go before loop devices because a mounted loop device is still in use; MNT_DETACH
  // unmounts lazily even while something holds the mount.
  for (const fs::path& mountPoint : mounts_) umount2(mountPoint.c_str(), MNT_DETACH);
  for (const std::string& loop : loops_) RunCommand("losetup -d " + loop);
  if (!work_.empty()) fs::remove_all(work_);
}

std::string RootRunFixture::attachLoop(const fs::path& image, bool readOnly, bool partitions) {
  std::string loop = RunCommand(std::string("losetup -f --show ") + (readOnly ? "-r " : "") +
                                (partitions ? "-P " : "") + "'" + image.string() + "'");
  while (!loop.empty() && loop.back() == '\n') loop.pop_back();
  EXPECT_EQ(loop.rfind("/dev/loop", 0), 0u) << loop;
  loops_.push_back(loop);
  // a kernel without the table's parser lists no partition: they are added from user space
  if (partitions && !fs::exists(loop + "p1")) RunCommand("partx -a '" + loop + "'");
  return loop;
}

fs::path RootRunFixture::mountLoop(const std::string& loop, const std::string& type,
                                   bool readOnly) {
  return mountOn(loop, type, readOnly ? MS_RDONLY : 0, nullptr);
}

fs::path RootRunFixture::mountTmpfs(const std::string& size) {
  const std::string options = "size=" + size;
  return mountOn("tmpfs", "tmpfs", 0, options.c_str());
}

fs::path RootRunFixture::mountOn(const std::string& source, const std::string& type,
                                 unsigned long flags, const char* options) {
  // Mount points are numbered by how many mounts came before (mnt0, mnt1, ...), so names never
  // repeat within one test.
  const fs::path point = work_ / ("mnt" + std::to_string(mounts_.size()));
  fs::create_directory(point);
  EXPECT_EQ(::mount(source.c_str(), point.c_str(), type.c_str(), flags, options), 0) << source;
  mounts_.push_back(point);
  return point;
}
