/*
 * Tests the volume helpers: a device's file-system kind from ioreg and diskutil, partition names,
 * folder sizes and roots, and the list of mounted volumes. The format fixture writes a registry
 * listing into a temporary folder. Its shell interceptor rewrites ioreg and diskutil commands into
 * cat and echo of the fixture's data and records each one, while the rest of every pipeline runs
 * in a real shell. The other tests use real temporary folders, a symlink across file systems, and
 * environment variables that point the mount and device lookups at a fake machine.
 */
#include "framework/Shell.h"
#include "shared/StringHelpers.h"
#include "shared/VolumeHelpers.h"
#include "tests/support/FakeSystem.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace g = gVarnholtGlobals1;

namespace {

// The I/O Registry as the ioreg stand-in prints it: a partitioned disk1
// with partitions 2 and 10, and a disk2 without partitions. Each object has
// the stand-in's property lines: six before "Leaf", twelve after "BSD Name".
std::string media(const std::string& name, const std::string& hint, bool leaf, bool last) {
  // Objects other than the last keep a continuing branch bar in their tree lines, and the last
  // uses spaces instead.
  const std::string bar = last ? "    " : "  | ";
  auto property = [&](const std::string& key, const std::string& value) {
    return bar + "|   \"" + key + "\" = " + value + "\n";
  };
  std::string out = "  +-o " + name + " Media  <class IOMedia, id 0x1>\n" + bar + "| {\n";
  out += property("Content Hint", "\"" + hint + "\"") + property("Content", "\"" + hint + "\"");
  for (const char* key : {"Ejectable", "Removable", "Whole", "Writable"})
    out += property(key, "No");
  out += property("Leaf", leaf ? "Yes" : "No") + property("BSD Name", "\"" + name + "\"");
  for (int i = 0; i < 12; ++i) out += property("Other " + std::to_string(i), "0");
  return out + bar + "| }\n" + bar + "| \n";
}

class VolumeFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string registry =
        "+-o Root  <class IORegistryEntry, id 0x100000100, retain 10>\n" +
        media("disk1", "GUID_partition_scheme", false, false) +
        media("disk1s2", "48465300-0000-11AA-AA11-00306543ECAC", true, false) +
        media("disk1s10", "EBD0A0A2-B9E5-4433-87C0-68B6B72699C7", true, false) +
        media("disk2", "", true, true);
    std::ofstream(folder.filePath("ioreg").toStdString()) << registry;
    // Answers the stand-ins from the fixture; the pipelines run as written.
    fw::Shell::setCommandInterceptor(
        [this](std::string_view command,
               const fw::ShellEnvironment&) -> std::optional<fw::Shell::CommandAnswer> {
          std::string line(command);
          if (line.starts_with("ioreg -w 0 -c IOMedia ")) {
            // Replaces the 22-character ioreg prefix with a cat of the fixture file and keeps the
            // arguments after it.
            line.replace(0, 22, "cat " + folder.filePath("ioreg").toStdString() + " ");
          } else if (line.starts_with("diskutil info ")) {
            // The device is whatever lies between "diskutil info " (14 characters) and the first
            // '|', so the lookup key is the name exactly as the command wrote it.
            const std::string device = line.substr(14, line.find('|') - 14);
            line = "echo '   File System:              " + fileSystems[device] + "' " +
                   line.substr(line.find('|'));
          } else {
            // Other commands are left for the real shell to run.
            return std::nullopt;
          }
          // Only rewritten commands are recorded; the commandsRun column counts them.
          commands.push_back(std::string(command));
          fw::Shell shell;
          shell.Execute(line);
          return shell.Result();
        });
  }
  void TearDown() override { fw::Shell::setCommandInterceptor({}); }

  QTemporaryDir folder;
  std::map<std::string, std::string> fileSystems;
  std::vector<std::string> commands;
};

TEST_F(VolumeFormatTest, KindsComeFromTheLeafTheHintOrDiskutil) {
  const struct {
    const char* device;
    const char* fileSystem;
    const char* kind;
    size_t commandsRun;
  } rows[] = {
      {"disk1", "", "", 1},            // not a leaf
      {"disk1s2", "", "applehfs", 2},  // HFS+ partition type, diskutil not asked
      {"disk1s1", "NTFS", "", 1},      // no such partition: "disk1s10" is another device
      {"disk1s10", "MS-DOS FAT32", "msdos", 3},
      {"disk1s10", "NTFS", "ntfs", 3},
      {"disk1s10", "Journaled HFS+", "applehfs", 3},
      {"disk1s10", "ExFAT", "", 3},
      {"disk2", "NTFS", "ntfs", 3},
  };
  for (const auto& row : rows) {
    commands.clear();
    // Keyed by the escaped name, because that is how the diskutil command carries the device.
    fileSystems[g::Str_EscapeChars(row.device)] = row.fileSystem;
    EXPECT_EQ(g::FS_GetVolumeFormat(row.device), row.kind) << row.device << " " << row.fileSystem;
    EXPECT_EQ(commands.size(), row.commandsRun) << row.device;
  }
}

TEST_F(VolumeFormatTest, NamesThatAreNotDeviceNamesRunNothing) {
  // Names with shell characters, a trailing space, an empty name or a name not shaped like a disk
  // are rejected before any command runs.
  for (const char* name : {"disk1; touch /tmp/x", "disk1s1 ", "$(reboot)", "", "sda1"}) {
    EXPECT_EQ(g::FS_GetVolumeFormat(name), "") << name;
  }
  EXPECT_TRUE(commands.empty());
}

TEST(Volumes, PartitionNamesAndTheWindowsStandIns) {
  const struct {
    const char* name;
    bool partition;
  } rows[] = {{"disk0", false}, {"disk12", false}, {"disk0s2", true}, {"disk12s10", true}};
  for (const auto& row : rows) EXPECT_EQ(g::FS_IsPartition(row.name), row.partition) << row.name;
  // Each Windows query on no item gives its fixed empty answer.
  EXPECT_EQ(g::FS_WindowsGetDriveType(std::nullopt), "Unknown");
  EXPECT_EQ(g::FS_WindowsGetVolumeName(std::nullopt), "");
  EXPECT_EQ(g::FS_WindowsGetVolumeSerial(std::nullopt), "");
}

TEST(Volumes, SizesOfAVolumeAndOfItemsOnIt) {
  QTemporaryDir folder;
  const fw::FolderItem item(folder.path().toStdString());
  const auto root = g::FS_GetRoot(item);
  ASSERT_TRUE(root);
  EXPECT_EQ(g::FS_GetRoot(root)->Path(), root->Path()) << "a volume root is its own root";
  EXPECT_GT(g::FS_GetTotalSpace(item), 0u);
  EXPECT_EQ(g::FS_GetTotalSpace(item), g::FS_GetTotalSpace(root));
  // Free space is a double, so the total is converted before the comparison.
  EXPECT_LE(g::FS_GetFreeSpace(item), static_cast<double>(g::FS_GetTotalSpace(item)));
  EXPECT_EQ(g::FS_GetTotalSpace(std::nullopt), 0u);
  EXPECT_EQ(g::FS_GetFreeSpace(std::nullopt), 0);
  EXPECT_FALSE(g::FS_GetRoot(std::nullopt));
}

TEST(Volumes, APathThroughALinkBelongsToTheVolumeTheLinkLeadsTo) {
  QTemporaryDir here;                             // on the temporary folder's file system
  QTemporaryDir there("/dev/shm/tovrin-XXXXXX");  // on a memory file system
  struct stat hereInfo {
  }, thereInfo{};
  // Skips unless both folders exist and lie on different devices, because otherwise the link would
  // not cross file systems.
  if (!there.isValid() || ::stat(here.path().toUtf8().constData(), &hereInfo) != 0 ||
      ::stat(there.path().toUtf8().constData(), &thereInfo) != 0 ||
      hereInfo.st_dev == thereInfo.st_dev)
    GTEST_SKIP() << "needs /dev/shm on another file system than the temporary folder";
  const std::filesystem::path target = there.path().toStdString();
  std::filesystem::create_directory(target / "inside");
  const std::filesystem::path link = std::filesystem::path(here.path().toStdString()) / "link";
  std::filesystem::create_directory_symlink(target, link);

  const fw::FolderItem item(link / "inside");
  const auto root = g::FS_GetRoot(item);
  ASSERT_TRUE(root);
  struct stat rootInfo {};
  ASSERT_EQ(::stat(root->Path().c_str(), &rootInfo), 0);
  // stat follows the link, so the root must lie on the target's device rather than on the device
  // of the folder holding the link.
  EXPECT_EQ(rootInfo.st_dev, thereInfo.st_dev) << root->POSIXPath();
  struct statvfs volume {};
  ASSERT_EQ(::statvfs(target.c_str(), &volume), 0);
  // The total is the block count times the fragment size of the file system the link leads to.
  EXPECT_EQ(g::FS_GetTotalSpace(item), static_cast<uint64_t>(volume.f_blocks) * volume.f_frsize);
}

// The volumes are "/" first, then the mounts of listed devices: mounts of
// no device (proc, tmpfs, an automounter's /net) are left out.
TEST(Volumes, TheFirstVolumeIsTheRootThenOnlyMountsOfListedDevices) {
  FakeSystem machine;
  FakeSystem::BuildStandardMachine(machine);
  const std::string stick = machine.root() + "/media/MY DISK";
  std::filesystem::create_directories(stick);
  std::filesystem::create_directories(machine.root() + "/net");
  std::string escaped = stick;
  // mountinfo writes a space in a mount point as \040, so the stick's path is written the same
  // way.
  escaped.replace(escaped.find(' '), 1, "\\040");
  // Four mounts: /proc with no device, / from a device, /net from an automounter map, and the
  // stick from a partition.
  machine.write("proc/self/mountinfo",
                "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
                "27 1 8:0 / / rw,relatime - ext4 /dev/sda rw\n"
                "29 27 0:26 / " +
                    machine.root() +
                    "/net rw,relatime - autofs /etc/auto.net rw,fd=7\n"
                    "40 27 8:17 / " +
                    escaped + " rw,nosuid,nodev,relatime - vfat /dev/sdb1 rw\n");
  const platform::SystemPaths paths = machine.paths();
  const struct {
    const char* name;
    std::string value;
  } overrides[] = {{"TOVRIN_SYSFS_ROOT", paths.sysfsRoot},
                   {"TOVRIN_DEV_ROOT", paths.devRoot},
                   {"TOVRIN_MOUNTINFO", paths.mountInfo},
                   {"TOVRIN_UDEV_DB", paths.udevData}};
  // Each variable is set to the fake machine's matching path.
  for (const auto& variable : overrides) setenv(variable.name, variable.value.c_str(), 1);

  ASSERT_TRUE(g::FS_VolumeFolderItem(0));
  EXPECT_EQ(g::FS_VolumeFolderItem(0)->POSIXPath(), "/");
  ASSERT_TRUE(g::FS_VolumeFolderItem(1));
  EXPECT_EQ(g::FS_VolumeFolderItem(1)->POSIXPath(), stick);
  EXPECT_FALSE(g::FS_VolumeFolderItem(2)) << "/net and /proc are no volumes";
  // A negative index gives no volume.
  EXPECT_FALSE(g::FS_VolumeFolderItem(-1));
  // The partition mounted at the stick folder is found under the name disk5s1.
  ASSERT_TRUE(g::FS_FindVolume("disk5s1"));
  EXPECT_EQ(g::FS_FindVolume("disk5s1")->POSIXPath(), stick);
  EXPECT_FALSE(g::FS_FindVolume("disk5s2")) << "not mounted";
  EXPECT_FALSE(g::FS_FindVolume("disk999999s9"));

  for (const auto& variable : overrides) unsetenv(variable.name);
}

}  // namespace
