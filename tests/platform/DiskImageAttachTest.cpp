// hdid on the real system: attaching a partitioned FAT image read-only.
#include "tests/support/FakeSystem.h"

#include "platform/BlockDevices.h"
#include "platform/FileReading.h"
#include "platform/ProcessRunner.h"

#include "base/Text.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

namespace {

// Detaches every loop device of the image when the test ends, however it ends.
struct Detach {
  std::string image;
  ~Detach() {
    const std::string losetup = *platform::FindSystemProgram("losetup");
    const std::string list = platform::RunProgram(losetup, {"-j", image}).output;
    for (const std::string& line : fw::Split(list, "\n")) {
      if (line.empty()) continue;
      EXPECT_EQ(platform::RunProgram(losetup, {"-d", line.substr(0, line.find(':'))}).exitCode, 0);
    }
  }
};

const std::string kHdid = std::string(TOVRIN_BUNDLE_DIR) + "/Platform/bin/hdid";

TEST(DiskImageAttach, AttachesAPartitionedImageWhoseNamesReadItsBytes) {
  if (geteuid() != 0)
    GTEST_SKIP() << "attaching through losetup needs root; run the tests as root to cover it";
  if (!platform::PathExists("/dev/loop-control") || !platform::FindSystemProgram("losetup"))
    GTEST_SKIP() << "no loop devices on this system (/dev/loop-control or losetup missing)";
  if (RunBash("command -v sfdisk mkfs.vfat | wc -l") != "2\n")
    GTEST_SKIP() << "sfdisk and mkfs.vfat are needed (packages fdisk, dosfstools)";

  FakeSystem scratch;  // only its folder: names resolve against the real system
  const std::string image = scratch.root() + "/card image.img";
  setenv("IMAGE", image.c_str(), 1);
  ASSERT_EQ(
      RunBash(
          "set -e; truncate -s 40M \"$IMAGE\"; "
          "printf 'label: dos\\nstart=2048, type=c\\n' | sfdisk -q \"$IMAGE\"; "
          "mkfs.vfat -F 32 -n HOLIDAY --offset 2048 \"$IMAGE\" 39936 >/dev/null 2>&1; echo made"),
      "made\n");

  const platform::ProcessResult attached = platform::RunProgram(kHdid, {"-nomount", image});
  const Detach detach{image};
  ASSERT_EQ(attached.exitCode, 0) << attached.errors;
  std::smatch match;
  ASSERT_TRUE(std::regex_search(attached.output, match,
                                std::regex("^/dev/(disk[0-9]+) +\tFDisk_partition_scheme")))
      << attached.output;
  const std::string disk = match[1];
  const std::string partition = disk + "s1";
  EXPECT_NE(attached.output.find("/dev/" + partition + " "), std::string::npos) << attached.output;
  EXPECT_NE(attached.output.find("\tDOS_FAT_32"), std::string::npos) << attached.output;

  const platform::SystemPaths system;
  const std::string diskNode = platform::RawDevicePath(system, disk);
  const std::string partitionNode = platform::RawDevicePath(system, partition);
  ASSERT_FALSE(diskNode.empty());
  ASSERT_FALSE(partitionNode.empty());
  EXPECT_EQ(platform::ReadBytes(diskNode, 0, 4096), platform::ReadBytes(image, 0, 4096));
  EXPECT_EQ(platform::ReadBytes(partitionNode, 0, 4096),
            platform::ReadBytes(image, 2048 * 512, 4096));
  EXPECT_EQ(platform::ReadBytes(partitionNode, 0, 512)->substr(71, 7), "HOLIDAY");
  EXPECT_TRUE(platform::FindByBsdName(system, disk)->readOnly);

  // The other stand-ins see the attached image as the program expects.
  unsetenv("TOVRIN_SYSFS_ROOT");
  unsetenv("TOVRIN_DEV_ROOT");
  unsetenv("TOVRIN_MOUNTINFO");
  unsetenv("TOVRIN_UDEV_DB");
  const std::string bin = std::string(TOVRIN_BUNDLE_DIR) + "/Platform/bin/";
  EXPECT_NE(
      RunBash(bin + "diskutil info " + partition).find("File System:              MS-DOS FAT32"),
      std::string::npos);
  EXPECT_NE(RunBash(bin + "ioreg -c IOMedia | grep -B 9 '\"BSD Name\" = \"" + disk + "\"'")
                .find("Apple UDIF read-only Media"),
            std::string::npos);
}

TEST(DiskImageAttach, OrdinaryUserWithoutUdisksGetsAClearMessage) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run hdid as an ordinary user";
  if (platform::FindSystemProgram("udisksctl"))
    GTEST_SKIP()
        << "udisksctl is installed: an ordinary user's attach would really go through udisks";
  FakeSystem scratch;
  scratch.write("plain.img", std::string(4096, '\0'));
  const std::string image = scratch.root() + "/plain.img";
  chmod(std::filesystem::path(image).parent_path().c_str(), 0755);

  int errors[2];
  ASSERT_EQ(pipe(errors), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(errors[1], 2);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    execl(kHdid.c_str(), "hdid", "-nomount", image.c_str(), static_cast<char*>(nullptr));
    _exit(98);
  }
  close(errors[1]);
  std::string message;
  char buffer[1024];
  for (ssize_t got; (got = read(errors[0], buffer, sizeof buffer)) > 0;)
    message.append(buffer, size_t(got));
  close(errors[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(
      message,
      "hdid: could not attach " + image +
          ": attaching a disk image needs administrator rights or the udisks service (udisksctl, "
          "package udisks2), and neither is available\n");
}

TEST(DiskImageAttach, RefusesWhatIsNotAnImageFile) {
  const platform::ProcessResult missing =
      platform::RunProgram(kHdid, {"-nomount", "/nonexistent/x.img"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.errors,
            "hdid: could not attach /nonexistent/x.img: /nonexistent/x.img: no such file\n");
  const platform::ProcessResult folder = platform::RunProgram(kHdid, {"-nomount", "/tmp"});
  EXPECT_EQ(folder.errors, "hdid: could not attach /tmp: /tmp: not a disk image file\n");
}

}  // namespace
