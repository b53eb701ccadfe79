// The fake standard machine as device discovery sees it: its sysfs, udev
// database and mount table, the stand-in programs on PATH, the device
// queries answered from it as the program answers them, and every command
// line the program runs recorded. The USB stick's first partition (disk5s1) is mounted on a folder
// inside the machine's root, so that the volume exists.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/FakeSystem.h"

class DeviceMachine {
 public:
  DeviceMachine();
  ~DeviceMachine();

  // The mount table: "/" always, disk5s1 when `stickMounted`.
  void setMounts(bool stickMounted) const;
  std::string stickMountPoint() const { return system.root() + "/media/MY DISK"; }

  FakeSystem system;
  std::vector<std::string> commands;
  // When set, every "df ..." is answered with this text instead of running.
  std::optional<std::string> dfAnswer;
};

// Resets the drive list and the module's flags and counts.
void ResetDriveState();
