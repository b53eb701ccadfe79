// hdid on the real system: attaching a partitioned FAT image read-only, a
// file that holds nothing a volume is made of, and what it refuses, in
// words for the user with the failure's exit code.
#include "tests/support/FakeSystem.h"

#include "platform/BlockDevices.h"
#include "platform/DiskImageAttach.h"
#include "platform/FileReading.h"
#include "platform/ProcessRunner.h"

#include "base/Text.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace {

// `count` bytes at `offset` of a file or device.
std::string bytesAt(const std::string& path, std::streamoff offset, size_t count) {
  // Opened in binary so that bytes pass unchanged; a failed seek or a short read leaves the stream
  // failed, and the result is then an empty string.
  std::ifstream in(path, std::ios::binary);
  in.seekg(offset);
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  return in ? bytes : "";
}

// The loop devices the image file is attached to now.
std::string loopsOf(const std::string& image) {
  // losetup -j lists the loop devices backed by that file, one per line, so empty output means
  // none.
  return platform::RunProgram(*platform::FindSystemProgram("losetup"), {"-j", image}).output;
}

std::string whyNoLoopDevices() {
  // Returns a reason to skip, or an empty string when root, /dev/loop-control and losetup are all
  // present.
  if (geteuid() != 0)
    return "attaching through losetup needs root; run the tests as root to cover it";
  if (!platform::PathExists("/dev/loop-control") || !platform::FindSystemProgram("losetup"))
    return "no loop devices on this system (/dev/loop-control or losetup missing)";
  return "";
}

// Detaches every loop device of the image when the test ends, however it ends.
struct Detach {
  std::string image;
  // Each line from losetup -j begins with the device path before a colon; that path goes to
  // losetup -d, and every detach must exit with 0.
  ~Detach() {
    const std::string losetup = *platform::FindSystemProgram("losetup");
    const std::string list = platform::RunProgram(losetup, {"-j", image}).output;
    for (const std::string& line : tovrin::Split(list, "\n")) {
      if (line.empty()) continue;
      EXPECT_EQ(platform::RunProgram(losetup, {"-d", line.substr(0, line.find(':'))}).exitCode, 0);
    }
  }
};

const std::string kHdid = std::string(TOVRIN_BUNDLE_DIR) + "/Platform/bin/hdid";

TEST(DiskImageAttach, AttachesAPartitionedImageWhoseNamesReadItsBytes) {
  if (const std::string why = whyNoLoopDevices(); !why.empty()) GTEST_SKIP() << why;
  if (RunBash("command -v sfdisk mkfs.vfat | wc -l") != "2\n")
    GTEST_SKIP() << "sfdisk and mkfs.vfat are needed (packages fdisk, dosfstools)";

  FakeSystem scratch;  // only its folder: names resolve against the real system
  const std::string image = scratch.root() + "/card image.img";
  // The script builds a partitioned FAT image labelled HOLIDAY; the trailing echo makes success
  // show as the single line "made".
  ASSERT_EQ(RunBash("'" + std::string(TOVRIN_SOURCE_DIR) + "/tests/fixtures/make_card_image.sh' '" +
                    image + "' HOLIDAY && echo made"),
            "made\n");

  const platform::ProcessResult attached = platform::RunProgram(kHdid, {"-nomount", image});
  // Created straight after the attach and before any assertion, so a failing ASSERT below still
  // detaches the image.
  const Detach detach{image};
  ASSERT_EQ(attached.exitCode, 0) << attached.errors;
  std::smatch match;
  // The first output line names the whole disk with the FDisk scheme, and the disk name captured
  // from it gives the partition name by adding "s1".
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
  EXPECT_EQ(bytesAt(diskNode, 0, 4096), bytesAt(image, 0, 4096));
  // The partition starts at sector 2048 of the image, so its first bytes match the image's from
  // 2048 × 512 = 1048576 on; offset 71 of the FAT32 boot sector holds the volume label.
  EXPECT_EQ(bytesAt(partitionNode, 0, 4096), bytesAt(image, 2048 * 512, 4096));
  EXPECT_EQ(bytesAt(partitionNode, 71, 7), "HOLIDAY");
  EXPECT_TRUE(platform::FindByBsdName(system, disk)->readOnly);
  EXPECT_EQ(platform::HoldsVolume(system, disk), true);

  // The other stand-ins see the attached image as the program expects.
  unsetenv("TOVRIN_SYSFS_ROOT");
  // Cleared so that the bundled tools resolve names against the real system, as hdid's attach was
  // made there.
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
  // Root is needed to drop to user and group 65534 in the child; with udisksctl installed, the
  // attach would succeed through udisks and the message would never appear.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run hdid as an ordinary user";
  if (platform::FindSystemProgram("udisksctl"))
    GTEST_SKIP()
        << "udisksctl is installed: an ordinary user's attach would really go through udisks";
  FakeSystem scratch;
  scratch.write("plain.img", std::string(4096, '\0'));
  const std::string image = scratch.root() + "/plain.img";
  // The scratch folder is opened to 0755 so that the unprivileged child can reach the image.
  chmod(std::filesystem::path(image).parent_path().c_str(), 0755);

  int errors[2];
  ASSERT_EQ(pipe(errors), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child's standard error goes into the pipe, and exit codes 99 and 98 mark a failed
    // privilege drop or exec, so neither can pass as hdid's own 3.
    dup2(errors[1], 2);
    // Group first: once the user id is dropped, setgid would no longer be permitted.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    execl(kHdid.c_str(), "hdid", "-nomount", image.c_str(), static_cast<char*>(nullptr));
    _exit(98);
  }
  // The parent must close its write end, or read would never see end of file while the descriptor
  // stays open here.
  close(errors[1]);
  std::string message;
  char buffer[1024];
  for (ssize_t got; (got = read(errors[0], buffer, sizeof buffer)) > 0;)
    message.append(buffer, size_t(got));
  close(errors[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(message,
            "that needs administrator rights or the desktop's disk service (package udisks2), and "
            "neither is available\n");
}

TEST(DiskImageAttach, RefusesWhatHoldsNoImageInWordsForTheUser) {
  FakeSystem scratch;
  scratch.write("empty.img", "");
  scratch.write("short.img", std::string(100, 'x'));
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {"/nonexistent/x.img", "it cannot be found"},
      {scratch.root(), "it is a folder or a device, not a file"},
      {scratch.root() + "/empty.img", "it is empty"},
      {scratch.root() + "/short.img", "it is shorter than one disk sector (512 bytes)"},
  };
  // Every refusal must exit with the NoImage code, print its reason as one line on standard error,
  // and leave no loop device attached to the path.
  for (const auto& c : cases) {
    const platform::ProcessResult refused = platform::RunProgram(kHdid, {"-nomount", c.path});
    EXPECT_EQ(refused.exitCode, static_cast<int>(platform::AttachFailure::NoImage)) << c.path;
    EXPECT_EQ(refused.errors, std::string(c.reason) + "\n") << c.path;
    EXPECT_EQ(loopsOf(c.path), "") << c.path;
  }
}

// A picture holds no partition table and no file system: attached all the
// same (its bytes may still be read), and told apart from a volume.
TEST(DiskImageAttach, AttachesAFileThatHoldsNoVolumeAndSaysSo) {
  if (const std::string why = whyNoLoopDevices(); !why.empty()) GTEST_SKIP() << why;
  FakeSystem scratch;
  std::string picture = "\xFF\xD8\xFF\xE0";
  // The JPEG start marker is followed by filler up to 17 KiB, which is more than one sector but
  // holds no partition table or file system.
  for (int i = 0; picture.size() < 17 * 1024; ++i) picture += static_cast<char>(i * 7 + 3);
  scratch.write("photo.jpg", picture);
  const std::string image = scratch.root() + "/photo.jpg";

  const platform::ProcessResult attached = platform::RunProgram(kHdid, {"-nomount", image});
  const Detach detach{image};
  ASSERT_EQ(attached.exitCode, 0) << attached.errors;
  std::smatch match;
  ASSERT_TRUE(std::regex_search(attached.output, match, std::regex("^/dev/(disk[0-9]+) ")))
      << attached.output;
  EXPECT_EQ(platform::HoldsVolume(platform::SystemPaths{}, match[1]), false);
}

// A loop device the system does not list (here: a system whose sysfs shows
// no disk) is detached again, and the failure says so.
TEST(DiskImageAttach, ALoopDeviceThatIsNoListedDiskIsDetachedAgain) {
  if (const std::string why = whyNoLoopDevices(); !why.empty()) GTEST_SKIP() << why;
  FakeSystem scratch;
  scratch.write("sys/block/.keep", "");
  scratch.write("card.img", std::string(64 * 1024, '\0'));
  const std::string image = scratch.root() + "/card.img";
  // The sysfs root is pointed at a folder with an empty block directory, so the new loop device
  // shows in no listing; it is unset right after so later steps see the real sysfs.
  setenv("TOVRIN_SYSFS_ROOT", (scratch.root() + "/sys").c_str(), 1);
  const platform::ProcessResult attached = platform::RunProgram(kHdid, {"-nomount", image});
  unsetenv("TOVRIN_SYSFS_ROOT");
  const Detach detach{image};  // should there be anything left
  // hdid must report SystemFailed and also undo its own attach, which the check of loopsOf
  // confirms.
  EXPECT_EQ(attached.exitCode, static_cast<int>(platform::AttachFailure::SystemFailed));
  EXPECT_EQ(attached.errors, "the system lists no disk for it\n");
  EXPECT_EQ(loopsOf(image), "");
}

}  // namespace
