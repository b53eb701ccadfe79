// The node a tool is given for a device name: only a valid name of an
// attached device with a plain node path, else a reason for the user.
#include "platform/ToolDevice.h"

#include "tests/support/FakeSystem.h"

#include <gtest/gtest.h>

using platform::ToolDevicePath;

TEST(ToolLines, ToolDevicePathGivesTheCheckedNodeOrARefusal) {
  FakeSystem system;
  FakeSystem::BuildStandardMachine(system);
  system.addDisk("cciss!c0d0", 40, "104:0", 2048, false, false);  // a node in a folder of /dev
  system.addDisk("odd$disk", 41, "105:0", 2048, false, false);    // a kernel name no driver gives
  const platform::SystemPaths paths = system.paths();
  const struct {
    const char* name;
    std::string path;
    const char* refusalHolds;
  } cases[] = {
      {"disk5s2", paths.devRoot + "/sdb2", ""},
      {"disk12s1", paths.devRoot + "/loop0p1", ""},
      {"disk40", paths.devRoot + "/cciss/c0d0", ""},
      {"disk41", "", "unusual characters"},
      {"disk5s3", "", "disk5s3 is no longer attached"},
      {"disk99", "", "disk99 is no longer attached"},
      {"sdb2", "", "not a device name"},
      {"disk5s2; rm -rf ~", "", "not a device name"},
      {"", "", "not a device name"},
  };
  for (const auto& c : cases) {
    const platform::ToolDevice device = ToolDevicePath(paths, c.name);
    EXPECT_EQ(device.path, c.path) << c.name;
    EXPECT_EQ(device.usable(), c.path.size() > 0) << c.name;
    EXPECT_NE(device.refusal.find(c.refusalHolds), std::string::npos)
        << c.name << ": " << device.refusal;
  }
}
