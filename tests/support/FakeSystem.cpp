/*
 * Builds a fake sysfs tree, udev database and mountinfo file under a fresh temporary folder, and
 * exports environment variables that point this process and its children at them. The constructor
 * makes the folder and the destructor removes it with all it holds. write is the one call that
 * creates files. addDisk, addPartition and addUdev lay out per-device files through it, and
 * BuildStandardMachine composes them into one fixed machine.
 */
#include "tests/support/FakeSystem.h"

#include "platform/ProcessRunner.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

FakeSystem::FakeSystem() {
  std::string pattern = (fs::temp_directory_path() / "tovrin-fake-system-XXXXXX").string();
  // mkdtemp fills in the trailing XXXXXX in place, so pattern must be a writable string and root_
  // is read from it afterwards; failure throws rather than leave an empty root.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  root_ = pattern;
}

FakeSystem::~FakeSystem() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

platform::SystemPaths FakeSystem::paths() const {
  // The four paths go in the order exportEnvironment reads them: sysfs root, dev root, mountinfo
  // file, udev data folder.
  return {root_ + "/sys", root_ + "/dev", root_ + "/proc/self/mountinfo", root_ + "/run/udev/data"};
}

void FakeSystem::exportEnvironment() const {
  const platform::SystemPaths p = paths();
  // The last argument 1 overwrites any value already in the environment.
  setenv("TOVRIN_SYSFS_ROOT", p.sysfsRoot.c_str(), 1);
  setenv("TOVRIN_DEV_ROOT", p.devRoot.c_str(), 1);
  setenv("TOVRIN_MOUNTINFO", p.mountInfo.c_str(), 1);
  setenv("TOVRIN_UDEV_DB", p.udevData.c_str(), 1);
  // Platform/bin comes before the system folders, so a program found there runs ahead of a system
  // one of the same name.
  const std::string path =
      std::string(TOVRIN_BUNDLE_DIR) + "/Platform/bin:/usr/sbin:/usr/bin:/sbin:/bin";
  setenv("PATH", path.c_str(), 1);
}

void FakeSystem::write(const std::string& relativePath, const std::string& content) const {
  const fs::path path = fs::path(root_) / relativePath;
  // Missing parent folders are made first, so a deep path is written in one call; an existing file
  // is replaced.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

void FakeSystem::addDisk(const std::string& name, unsigned sequence, const std::string& number,
                         unsigned long long sectors, bool removable, bool readOnly) const {
  // Each disk is a folder under sys/block with one newline-ended value per file; the logical block
  // size is always 512.
  const std::string dir = "sys/block/" + name + "/";
  write(dir + "diskseq", std::to_string(sequence) + "\n");
  write(dir + "dev", number + "\n");
  write(dir + "size", std::to_string(sectors) + "\n");
  write(dir + "removable", removable ? "1\n" : "0\n");
  write(dir + "ro", readOnly ? "1\n" : "0\n");
  write(dir + "queue/logical_block_size", "512\n");
}

void FakeSystem::addPartition(const std::string& disk, const std::string& name, unsigned partition,
                              const std::string& number, unsigned long long start,
                              unsigned long long sectors) const {
  // A partition is a folder inside its disk's folder, and is always written as writable.
  const std::string dir = "sys/block/" + disk + "/" + name + "/";
  write(dir + "partition", std::to_string(partition) + "\n");
  write(dir + "dev", number + "\n");
  write(dir + "start", std::to_string(start) + "\n");
  write(dir + "size", std::to_string(sectors) + "\n");
  write(dir + "ro", "0\n");
}

void FakeSystem::addUdev(const std::string& number,
                         const std::vector<std::string>& properties) const {
  // The record is named "b" plus the MAJOR:MINOR number; every record gets the same S: and I:
  // lines, and each property becomes an E: line.
  std::string text = "S:disk/by-id/fake\nI:1234\n";
  for (const std::string& property : properties) text += "E:" + property + "\n";
  write("run/udev/data/b" + number, text);
}

void FakeSystem::BuildStandardMachine(FakeSystem& s) {
  s.addDisk("sda", 1, "8:0", 1953525168, false, false);
  s.write("sys/block/sda/device/vendor", "ATA     \n");
  s.write("sys/block/sda/device/model", "WDC WD10EZEX-08WN4A0\n");
  s.write("sys/block/sda/device/rev", "01.01A01\n");
  s.addUdev("8:0", {"ID_BUS=ata", "ID_SERIAL_SHORT=WD-WCC6Y0ABCDEF", "ID_FS_TYPE=ext4",
                    "ID_FS_VERSION=1.0", "ID_FS_LABEL=system"});

  s.addDisk("sdb", 5, "8:16", 7864320, true, false);
  s.write("sys/block/sdb/device/vendor", "ACME    \n");
  s.write("sys/block/sdb/device/model", "Flash Drive     \n");
  s.addUdev("8:16", {"ID_BUS=usb", "ID_SERIAL_SHORT=AC0012345", "ID_PART_TABLE_TYPE=dos"});
  s.addPartition("sdb", "sdb1", 1, "8:17", 2048, 4194304);
  s.addUdev("8:17", {"ID_FS_TYPE=vfat", "ID_FS_VERSION=FAT32", "ID_FS_LABEL=MY_DISK",
                     "ID_FS_LABEL_ENC=MY\\x20DISK", "ID_PART_ENTRY_SCHEME=dos",
                     "ID_PART_ENTRY_TYPE=0xc", "ID_PART_ENTRY_NUMBER=1"});
  // sdb1 starts at 2048 and spans 4194304 sectors, so sdb2 starts at 4196352; its 3667968 sectors
  // end at 7864320, the disk's size.
  s.addPartition("sdb", "sdb2", 2, "8:18", 4196352, 3667968);
  s.addUdev("8:18",
            {"ID_FS_TYPE=vfat", "ID_FS_VERSION=FAT16", "ID_FS_LABEL=SPARE",
             "ID_PART_ENTRY_SCHEME=dos", "ID_PART_ENTRY_TYPE=0x6", "ID_PART_ENTRY_NUMBER=2"});

  s.addDisk("loop0", 12, "7:0", 204800, false, true);
  s.write("sys/block/loop0/loop/backing_file", "/home/user/Pictures/card image.img\n");
  s.addUdev("7:0", {"ID_PART_TABLE_TYPE=gpt"});
  // loop0p1 runs from sector 40 to 204760, inside loop0's 204800.
  s.addPartition("loop0", "loop0p1", 1, "259:0", 40, 204720);
  s.addUdev("259:0",
            {"ID_PART_ENTRY_SCHEME=gpt", "ID_PART_ENTRY_TYPE=48465300-0000-11aa-aa11-00306543ecac",
             "ID_PART_ENTRY_UUID=5f3c9a2e-1b7d-4e8a-9c21-0d4f6b8a7e31", "ID_FS_TYPE=hfsplus",
             "ID_FS_LABEL=Photos"});

  s.addDisk("loop1", 13, "7:1", 0, false, false);
  s.addDisk("zram0", 14, "252:0", 8388608, false, false);
  s.addDisk("ram0", 15, "1:0", 8192, false, false);

  // The space in sdb1's mount point is written as \040, as mountinfo escapes it, and parent ID 27
  // ties the mounts to the root mount.
  s.write("proc/self/mountinfo",
          "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
          "27 1 8:0 / / rw,relatime - ext4 /dev/sda rw\n"
          "28 27 0:25 / /run rw,nosuid,nodev - tmpfs tmpfs rw,size=1024k\n"
          "40 27 8:17 / /media/user/MY\\040DISK rw,nosuid,nodev,relatime shared:5 - vfat /dev/sdb1 "
          "rw,fmask=0022\n");
}

std::string RunBash(const std::string& commandLine) {
  // "exec 2>&1" runs first, so the output holds both streams in the order written.
  const platform::ProcessResult result =
      platform::RunProgram("/bin/bash", {"-c", "exec 2>&1; " + commandLine});
  return result.output;
}
