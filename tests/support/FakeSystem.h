// A made-up system for the platform layer to read: a sysfs tree, a udev
// database and a mount table in a temporary folder, and the environment
// that points the stand-in programs at it.
//
// The standard machine:
//   sda   disk1    ATA disk, no partition table, ext4 mounted on /
//   sdb   disk5    removable USB stick, MBR: sdb1 (disk5s1) FAT32 mounted on
//                  "/media/user/MY DISK", sdb2 (disk5s2) FAT16 not mounted
//   loop0 disk12   read-only loop device backed by an image file, GPT with
//                  one HFS+ partition loop0p1 (disk12s1), not mounted
//   loop1 (size 0), zram0 and ram0: not listed
#pragma once

#include "platform/SystemPaths.h"

#include <string>
#include <vector>

class FakeSystem {
 public:
  FakeSystem();
  ~FakeSystem();
  FakeSystem(const FakeSystem&) = delete;
  FakeSystem& operator=(const FakeSystem&) = delete;

  static void BuildStandardMachine(FakeSystem& system);

  const std::string& root() const { return root_; }
  platform::SystemPaths paths() const;
  // Points this process (and the programs it starts) at the fake system and
  // puts the bundle's Platform/bin first on PATH.
  void exportEnvironment() const;

  void write(const std::string& relativePath, const std::string& content) const;
  void addDisk(const std::string& name, unsigned sequence, const std::string& number,
               unsigned long long sectors, bool removable, bool readOnly) const;
  void addPartition(const std::string& disk, const std::string& name, unsigned partition,
                    const std::string& number, unsigned long long start,
                    unsigned long long sectors) const;
  void addUdev(const std::string& number, const std::vector<std::string>& properties) const;

 private:
  std::string root_;
};

// Runs a command line through bash with the environment of this process;
// standard output and error together.
std::string RunBash(const std::string& commandLine);
