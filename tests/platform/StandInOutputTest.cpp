// The stand-in programs, run as the program runs them (through bash, found on
// PATH), print exactly the reviewed texts in expected/ for the fake machine.
#include "tests/support/FakeSystem.h"

#include "platform/FileReading.h"
#include "platform/ProcessRunner.h"

#include <gtest/gtest.h>

namespace {

// Every test gets a fresh system_: the standard fake machine is built first and its environment
// exported after, so each RunBash sees that machine.
class StandIns : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeSystem::BuildStandardMachine(system_);
    system_.exportEnvironment();
  }
  // Reads a reviewed text from the source tree; an unreadable file becomes "(missing NAME)", so
  // the failed comparison names the file instead of quietly comparing against nothing.
  static std::string expected(const std::string& name) {
    return platform::ReadTextFile(std::string(TOVRIN_SOURCE_DIR) + "/tests/platform/expected/" +
                                  name)
        .value_or("(missing " + name + ")");
  }
  FakeSystem system_;
};

TEST_F(StandIns, IoregPrintsTheExpectedRegistryForEachClass) {
  // With and without -w 0 the output is the same reviewed text.
  EXPECT_EQ(RunBash("ioreg -w 0 -c IOMedia"), expected("ioreg-IOMedia.txt"));
  EXPECT_EQ(RunBash("ioreg -c IOMedia"), expected("ioreg-IOMedia.txt"));
  EXPECT_EQ(RunBash("ioreg -c ATADeviceNub"), expected("ioreg-ATADeviceNub.txt"));
  EXPECT_EQ(RunBash("ioreg -c AppleAHCIDiskDriver"), expected("ioreg-AppleAHCIDiskDriver.txt"));
  // A class the fake machine has no entries for prints only the root line.
  EXPECT_EQ(RunBash("ioreg -c IOUSBDevice"),
            "+-o Root  <class IORegistryEntry, id 0x100000100, retain 10>\n");
}

TEST_F(StandIns, DiskutilInfoPrintsTheExpectedTextForEachDevice) {
  for (const char* name : {"disk5", "disk5s1", "disk5s2", "disk12", "disk12s1"})
    EXPECT_EQ(RunBash(std::string("diskutil info ") + name),
              expected(std::string("diskutil-info-") + name + ".txt"))
        << name;
}

TEST_F(StandIns, MountWithoutArgumentsPrintsTheTableWithDeviceNames) {
  EXPECT_EQ(RunBash("mount"), expected("mount.txt"));
}

TEST_F(StandIns, MountWithArgumentsIsTheSystemsMount) {
  EXPECT_NE(RunBash("mount --version").find("util-linux"), std::string::npos);
}

TEST_F(StandIns, DisktoolAnswersWithoutMountingAnything) {
  EXPECT_EQ(RunBash("disktool -g disk5s1"), "disk5s1: the volume has no text encoding\n");
  EXPECT_EQ(RunBash("disktool -g disk5s2"), "disk5s2 has no mounted volume\n");
  EXPECT_EQ(RunBash("disktool -m disk5"),
            "disk5 was left unmounted: devices are only read, never mounted\n");
  // A mounted HFS+ volume reports the encoding that marks it as HFS.
  system_.write("proc/self/mountinfo",
                "50 1 259:0 / /media/user/Photos ro - hfsplus /dev/loop0p1 ro\n");
  EXPECT_EQ(RunBash("disktool -g disk12s1"), "The volume encoding is 0\n");
}

TEST_F(StandIns, DeviceNameArgumentsAreCheckedBeforeUse) {
  const char* const refused[] = {"'disk5s1;touch x'", "sdb1", "disk99", "'$(id)'", "''"};
  for (const char* name : refused) {
    // Appending echo status=$? on the same bash line captures diskutil's exit status, which must
    // be 1 for every refused name.
    const std::string info = RunBash(std::string("diskutil info ") + name + "; echo status=$?");
    EXPECT_NE(info.find("Could not find disk: "), std::string::npos) << name;
    EXPECT_TRUE(info.ends_with("status=1\n")) << info;
    EXPECT_NE(RunBash(std::string("disktool -g ") + name).find("disktool: no such device: "),
              std::string::npos)
        << name;
  }
  // Had the first name reached a shell, touch x would have made this file.
  EXPECT_FALSE(platform::PathExists("x"));
  EXPECT_NE(RunBash("diskutil list").find("usage: diskutil info DEVICE"), std::string::npos);
  EXPECT_NE(RunBash("hdid /tmp/x.img").find("usage: hdid -nomount IMAGE"), std::string::npos);
  EXPECT_NE(RunBash("ioreg -l").find("usage: ioreg -c CLASS"), std::string::npos);
}

// The device lists start these programs dozens of times each: loading the
// window libraries would cost each start more than its work.
TEST_F(StandIns, StartWithoutTheWindowLibraries) {
  for (const char* tool : {"ioreg", "diskutil", "disktool", "hdid", "mount"}) {
    // readelf -d prints the dynamic section; requiring a (NEEDED) entry shows the tool is
    // dynamically linked, so a missing libQt entry means something.
    const auto linked = platform::RunProgram(
        "/usr/bin/readelf", {"-d", std::string(TOVRIN_BUNDLE_DIR) + "/Platform/bin/" + tool});
    // A missing or unreadable tool stops here with readelf's errors, rather than passing the
    // searches on empty output.
    ASSERT_EQ(linked.exitCode, 0) << tool << ": " << linked.errors;
    EXPECT_NE(linked.output.find("(NEEDED)"), std::string::npos) << tool;
    EXPECT_EQ(linked.output.find("libQt"), std::string::npos) << tool << " loads Qt";
  }
}

}  // namespace
