// The device watcher's ticks on a made-up clock: each row is one tick with
// what changed before it, and whether it asked for a build.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "DeviceMachine.h"
#include "devices/DriveArbiter.h"
#include "devices/DriveState.h"
#include "shared/ProgramState.h"
#include "shared/VolumeHelpers.h"

using namespace gDriveFunctions;

TEST(DriveArbiter, TickTable) {
  DeviceMachine machine;
  gDriveArbiter watcher;
  watcher.SetPeriod(1000);  // as the main window makes it
  int builds = 0;
  int polls = 0;
  watcher.BuildDriveList = [&] { ++builds; };
  watcher.Poll = [&] { ++polls; };

  const auto mountStick = [&](bool mounted) {
    return [&machine, mounted] { machine.setMounts(mounted); };
  };
  struct Tick {
    int at;  // milliseconds on the made-up clock
    const char* what;
    std::function<void()> before;
    bool build;
    int commands;  // command lines the tick ran
  };
  const Tick ticks[] = {
      {1000, "window opened (drive count -1)", [] { gDriveOldDriveCount = -1; }, true, 2},
      {4000, "nothing changed", [] {}, false, 2},
      {7000, "stick unmounted", mountStick(false), true, 2},
      {10000, "in the background, stick mounted",
       [] { gVarnholtGlobals1::gApplication_IsFront = false; }, false, 0},
      {13000, "still in the background", mountStick(true), false, 0},
      {16000, "back in front: the change is seen",
       [] { gVarnholtGlobals1::gApplication_IsFront = true; }, true, 2},
      {19000, "a build runs, the stick unmounted",
       [&] {
         gDriveBuildDriveListInProgress = true;
         machine.setMounts(false);
       },
       false, 0},
      {22000, "the build ended", [] { gDriveBuildDriveListInProgress = false; }, true, 2},
      {25000, "one device gone, another come: same counts, another listing",
       [&] {
         std::filesystem::remove_all(machine.system.root() + "/sys/block/loop0");
         machine.system.addDisk("sdc", 20, "8:32", 1000, true, false);
         machine.system.addPartition("sdc", "sdc1", 1, "8:33", 8, 900);
       },
       true, 2},
      {28000, "a device gone",
       [&] { std::filesystem::remove_all(machine.system.root() + "/sys/block/sdc"); }, true, 2},
      {28001, "rescan (device count -1, period 1 ms): the tick comes at once",
       [&] {
         gDriveOldDeviceCount = -1;
         gDriveOldDriveCount = -1;
         watcher.SetPeriod(1);
       },
       true, 2},
      {31001, "a disk image attached (drive count 0)", [] { gDriveOldDriveCount = 0; }, true, 2},
  };
  int clock = 0;
  for (const Tick& tick : ticks) {
    tick.before();  // happens between the last tick and this one
    clock += watcher.Period();
    ASSERT_EQ(clock, tick.at) << tick.what;
    const int buildsBefore = builds, pollsBefore = polls;
    const size_t commandsBefore = machine.commands.size();
    watcher.Event_Action();
    EXPECT_EQ(builds - buildsBefore, tick.build ? 1 : 0) << tick.what;
    EXPECT_EQ(polls - pollsBefore, 1) << tick.what;
    EXPECT_EQ(machine.commands.size() - commandsBefore, static_cast<size_t>(tick.commands))
        << tick.what;
    EXPECT_EQ(watcher.Period(), 3000) << tick.what;
  }
  EXPECT_EQ(std::vector<std::string>(machine.commands.begin(), machine.commands.begin() + 2),
            (std::vector<std::string>{"ls /dev/rdisk*", "mount"}));
}

TEST(DriveArbiter, StoresTheCountsItSawWhenItAsksForABuild) {
  DeviceMachine machine;
  gDriveArbiter watcher;
  gDriveOldDriveCount = -1;
  watcher.Event_Action();
  // Six raw nodes: seven pieces split at "/dev/"; four mount lines and the end.
  EXPECT_EQ(gDriveOldDeviceCount, 7);
  EXPECT_EQ(gDriveOldDriveCount, 5);
}

// At rest the watcher asks nothing more of the devices; while the list marks
// a device as not answering, each tick asks it again (without waiting) and
// asks for a build once it has answered. Devices with a udev record answer
// at once.
TEST(DriveArbiter, AsksForABuildOnceADeviceListedAsNotAnsweringHasAnswered) {
  DeviceMachine machine;
  gDriveArbiter watcher;
  int builds = 0;
  watcher.BuildDriveList = [&] { ++builds; };
  gDriveOldDriveCount = -1;
  watcher.Event_Action();  // stores what it sees
  const struct {
    const char* what;
    const char* marked;  // the record marked as not answering, or none
    bool build;
  } ticks[] = {
      {"every device answering", nullptr, false},
      {"a listed device marked, which answers now", "disk5", true},
      {"a name no device carries marked", "disk99", false},
  };
  for (const auto& tick : ticks) {
    SCOPED_TRACE(tick.what);
    gDrives = std::make_shared<gTypeValueArray>();
    for (const char* name : {"disk1", "disk5", "disk99"}) {
      auto record = std::make_shared<gTypeValueClass>(name);
      if (tick.marked && std::string(name) == tick.marked) record->SetProperty("Not Answering", "Yes");
      gDrives->AddItem(record);
    }
    const int buildsBefore = builds;
    const size_t commandsBefore = machine.commands.size();
    watcher.Event_Action();
    EXPECT_EQ(builds - buildsBefore, tick.build ? 1 : 0);
    EXPECT_EQ(machine.commands.size() - commandsBefore, 2u) << "the listings only";
  }
}

// A window's panel paints from the volumes and mount points as last read;
// the watcher has them read again when it sees the mounts change.
TEST(DriveArbiter, TheVolumesKeptForPaintingAreReadAgainWhenTheMountsChange) {
  DeviceMachine machine;
  gDriveArbiter watcher;
  gDriveOldDriveCount = -1;
  watcher.Event_Action();
  const fw::FolderItem stick(machine.stickMountPoint());
  const auto stickIsAVolumeRoot = [&] {
    return gVarnholtGlobals1::FS_GetKeptRoot(stick)->Path() == stick.Path();
  };
  ASSERT_TRUE(gVarnholtGlobals1::FS_FindKeptVolume("disk5s1"));
  ASSERT_TRUE(stickIsAVolumeRoot());
  machine.setMounts(false);
  EXPECT_TRUE(gVarnholtGlobals1::FS_FindKeptVolume("disk5s1")) << "read again before any change was seen";
  EXPECT_TRUE(stickIsAVolumeRoot()) << "read again before any change was seen";
  watcher.Event_Action();
  EXPECT_FALSE(gVarnholtGlobals1::FS_FindKeptVolume("disk5s1"));
  EXPECT_FALSE(stickIsAVolumeRoot());
  machine.setMounts(true);
  watcher.Event_Action();
  EXPECT_TRUE(gVarnholtGlobals1::FS_FindKeptVolume("disk5s1"));
  EXPECT_TRUE(stickIsAVolumeRoot());
}
