// The drive-list builder over the fake standard machine: the command lines it
// runs, the records it leaves, its events, and what it does as devices and
// volumes come and go.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "DeviceMachine.h"
#include "tests/shared/DialogCatcher.h"
#include "devices/DriveListBuilder.h"
#include "devices/DriveState.h"
#include "framework/Picture.h"
#include "framework/ThemeIcon.h"
#include "plugins/PictureBytes.h"
#include "shared/LanguageStrings.h"
#include "shared/ProgramState.h"
#include "shared/StringHelpers.h"

using gDriveFunctions::gDrives;

namespace {

const std::string kDf =
    "Filesystem     512B-blocks  Used Available Use% Mounted on\n"
    "/dev/sdb1          4194304  1024   4193280   1% /media/MY DISK\n";

std::string property(const std::string& name, const std::string& key) {
  const gTypeValuePtr record = gDrives->GetItem(name);
  return record ? record->GetProperty(key) : "(no record " + name + ")";
}

std::vector<std::string> names() {
  std::vector<std::string> list;
  for (int32_t i = 0; i <= gDrives->GetItemCount(); ++i)
    list.push_back(gDrives->GetItemByIndex(i)->name);
  return list;
}

std::string pictureBytes(const char* name) {
  return PicturetoBinaryStringMBS(*fw::PictureStore::get(name));
}

void build(gDriveBuildDriveListClass& builder) { builder.Event_Run(); }

// Runs the builder as its own cooperative thread until it ends.
void runThread(gDriveBuildDriveListClass& builder) {
  builder.Run();
  while (builder.State() != fw::ThreadState::NotRunning)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

TEST(DriveListBuilder, RunsTheseCommandLinesOnTheStandardMachine) {
  DeviceMachine machine;
  machine.dfAnswer = kDf;
  gDriveBuildDriveListClass builder;
  build(builder);

  const std::string stick = gVarnholtGlobals1::Str_EscapeChars(machine.stickMountPoint());
  const std::vector<std::string> expected = {
      "ls /dev/disk*",
      "ioreg -c IOMedia -w 0 |grep BSD\\ Name -A 20 -B 20 | grep \\|\\ \\{ -A 30|grep \\|\\ \\} -B "
      "30|grep -v +-o",
      "ioreg -c IOMedia | grep \\\"BSD\\ Name\\\"\\ \\=\\ \\\"'disk1'\\\" -B 20 | grep \\|\\ { -B "
      "1 | grep \\<class",
      "ioreg -c ATADeviceNub",
      "ioreg -c IOMedia | grep \\\"BSD\\ Name\\\"\\ \\=\\ \\\"'disk12'\\\" -B 20 | grep \\|\\ { -B "
      "1 | grep \\<class",
      "ioreg -c ATADeviceNub",
      "ioreg -c AppleAHCIDiskDriver",
      "ioreg -c IOMedia | grep \\\"BSD\\ Name\\\"\\ \\=\\ \\\"'disk5'\\\" -B 20 | grep \\|\\ { -B "
      "1 | grep \\<class",
      "ioreg -c ATADeviceNub",
      "ioreg -c AppleAHCIDiskDriver",
      "disktool -g 'disk1'",
      "mount",  // the volume's path as the mount table names it
      "df $'/'/",
      "ls /dev/disk1",
      "ls /dev/disk12",
      "ls /dev/disk12s1",
      "ls /dev/disk5",
      "disktool -g 'disk5s1'",
      "mount",
      "df " + stick + "/",
      "ls /dev/disk5s1",
      "ls /dev/disk5s2",
  };
  EXPECT_EQ(machine.commands, expected);
}

TEST(DriveListBuilder, RecordsOfADiskWithTwoPartitionsAnImageAndAnInternalDisk) {
  DeviceMachine machine;
  machine.dfAnswer = kDf;
  gDriveBuildDriveListClass builder;
  build(builder);

  EXPECT_EQ(names(), (std::vector<std::string>{"disk1", "disk12", "disk12s1", "disk5", "disk5s1",
                                               "disk5s2"}));
  struct Case {
    const char* name;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      // The USB stick and its two partitions share the disk's title and serial.
      {"disk5", "Drive Title", "ACME Flash Drive"},
      {"disk5", "Serial", "AC0012345"},
      {"disk5", "Content", "FDisk_partition_scheme"},
      {"disk5", "Whole", "Yes"},
      {"disk5", "Size", "4026531840"},
      {"disk5", "IOMediaIcon", "Removable.icns"},
      {"disk5", "IOBusyInterest", ""},
      {"disk5", "Mounted", "false"},
      {"disk5s1", "Drive Title", "ACME Flash Drive"},
      {"disk5s1", "Serial", "AC0012345"},
      {"disk5s1", "Content", "DOS_FAT_32"},
      {"disk5s1", "Mounted", "true"},
      {"disk5s1", "DisplayName", "MY DISK"},
      {"disk5s1", "Writable", "Yes"},
      {"disk5s1", "Used", "524288"},
      {"disk5s1", "Available", "2146959360"},
      {"disk5s1", "Percentage", "1%"},
      {"disk5s2", "Drive Title", "ACME Flash Drive"},
      {"disk5s2", "Content", "DOS_FAT_16"},
      {"disk5s2", "Mounted", "false"},
      {"disk5s2", "Available", ""},
      // The image-backed disk: "Disk Image" on the disk and its partition.
      {"disk12", "Drive Title", "Disk Image"},
      {"disk12", "Serial", ""},
      {"disk12", "Writable", "No"},
      {"disk12s1", "Drive Title", "Disk Image"},
      {"disk12s1", "Content", "48465300-0000-11AA-AA11-00306543ECAC"},
      {"disk12s1", "UUID", "5F3C9A2E-1B7D-4E8A-9C21-0D4F6B8A7E31"},
      {"disk12s1", "Preferred Block Size", "512"},
      // The internal disk, mounted on /.
      {"disk1", "Drive Title", "WDC WD10EZEX-08WN4A0"},
      {"disk1", "Serial", "WD-WCC6Y0ABCDEF"},
      {"disk1", "IOMediaIcon", "Internal.icns"},
      {"disk1", "Mounted", "true"},
      {"disk1", "DisplayName", "/"},
      // What the user knows each device by: the kernel's node, an image's
      // file (on the disk and its partitions), a volume's label.
      {"disk5", "Device Node", "/dev/sdb"},
      {"disk5s2", "Device Node", "/dev/sdb2"},
      {"disk5s2", "Volume Label", "SPARE"},
      {"disk5", "Volume Label", ""},
      {"disk5", "Image File", ""},
      {"disk12", "Image File", "/home/user/Pictures/card image.img"},
      {"disk12s1", "Image File", "/home/user/Pictures/card image.img"},
      {"disk12s1", "Device Node", "/dev/loop0p1"},
      {"disk12s1", "Volume Label", "Photos"},
  };
  for (const Case& c : cases) EXPECT_EQ(property(c.name, c.key), c.value) << c.name << " " << c.key;

  // Icons: the disk-image picture on the image's whole disk only; removable
  // media, the image's partition and the mounted partition included, show
  // the desktop theme's removable-media icon, not their volume's folder.
  EXPECT_EQ(property("disk12", "IconImage"), pictureBytes("iconmountedimage"));
  EXPECT_EQ(property("disk12", "IconImageMask"), pictureBytes("iconmountedimagemask"));
  const std::optional<QImage> removable = fw::ThemeIcon({"drive-removable-media"}, 128);
  ASSERT_TRUE(removable)
      << "the icon theme (package adwaita-icon-theme) has no drive-removable-media";
  const std::string removableBytes = PicturetoBinaryStringMBS(*fw::IconPixels(*removable));
  EXPECT_EQ(property("disk12s1", "IconImage"), removableBytes);
  EXPECT_EQ(property("disk5", "IconImage"), removableBytes);
  EXPECT_EQ(property("disk5s1", "IconImage"), removableBytes);
  EXPECT_EQ(property("disk5s2", "IconImageMask"),
            PicturetoBinaryStringMBS(*fw::IconMask(*removable)));
  EXPECT_EQ(gDriveFunctions::gDrivesListToCheck, std::vector<std::string>{"disk1"});
}

TEST(DriveListBuilder, EachDiskGetsItsOwnSerialWhenModelsMatch) {
  // A second disk of the internal disk's model, and one whose model contains
  // the stick's: each serial belongs to its own disk.
  struct Disk {
    const char* node;
    unsigned sequence;
    const char* number;
    const char* vendor;
    const char* model;
    const char* bus;
    const char* serial;
  };
  const Disk disks[] = {{"sdc", 7, "8:32", "ATA", "WDC WD10EZEX-08WN4A0", "ata", "WD-WCC6Y0SECOND"},
                        {"sdd", 8, "8:48", "ACME", "Flash Drive Pro", "usb", "PRO999"}};
  DeviceMachine machine;
  machine.dfAnswer = kDf;
  for (const Disk& d : disks) {
    machine.system.addDisk(d.node, d.sequence, d.number, 7864320, false, false);
    machine.system.write("sys/block/" + std::string(d.node) + "/device/vendor",
                         std::string(d.vendor) + "\n");
    machine.system.write("sys/block/" + std::string(d.node) + "/device/model",
                         std::string(d.model) + "\n");
    machine.system.addUdev(
        d.number, {"ID_BUS=" + std::string(d.bus), "ID_SERIAL_SHORT=" + std::string(d.serial)});
  }
  gDriveBuildDriveListClass builder;
  build(builder);

  const std::pair<const char*, const char*> serials[] = {{"disk1", "WD-WCC6Y0ABCDEF"},
                                                         {"disk7", "WD-WCC6Y0SECOND"},
                                                         {"disk5", "AC0012345"},
                                                         {"disk8", "PRO999"}};
  for (const auto& [disk, serial] : serials) EXPECT_EQ(property(disk, "Serial"), serial) << disk;
  EXPECT_EQ(property("disk7", "Drive Title"), "WDC WD10EZEX-08WN4A0");
  EXPECT_EQ(property("disk8", "Drive Title"), "ACME Flash Drive Pro");
}

// Some FUSE file systems report a size of 0: their use is not known then,
// rather than "0 Bytes available".
TEST(DriveListBuilder, AVolumeThatReportsNoSizeHasNoKnownUsage) {
  DeviceMachine machine;
  machine.dfAnswer =
      "Filesystem     512B-blocks  Used Available Use% Mounted on\n"
      "/dev/sdb1                0     0         0    - /media/MY DISK\n";
  gDriveBuildDriveListClass builder;
  build(builder);
  ASSERT_EQ(property("disk5s1", "Mounted"), "true");
  for (const char* key : {"Used", "Available", "Percentage"})
    EXPECT_EQ(property("disk5s1", key), "") << key;
}

TEST(DriveListBuilder, AnUnmountedPartitionKeepsItsLastVolumeData) {
  DeviceMachine machine;
  machine.dfAnswer = kDf;
  gDriveBuildDriveListClass builder;
  build(builder);
  ASSERT_EQ(property("disk5s1", "Mounted"), "true");

  machine.setMounts(false);
  machine.commands.clear();
  build(builder);
  EXPECT_EQ(property("disk5s1", "Mounted"), "false");
  EXPECT_EQ(property("disk5s1", "DisplayName"), "MY DISK");
  EXPECT_EQ(property("disk5s1", "Used"), "524288");
  EXPECT_EQ(property("disk5s1", "Available"), "2146959360");
  EXPECT_EQ(property("disk5s1", "Percentage"), "1%");
  // No volume: neither disktool nor df ran for it.
  for (const std::string& command : machine.commands)
    EXPECT_EQ(command.find("disk5s1'"), std::string::npos) << command;
}

TEST(DriveListBuilder, ARemovedDeviceLeavesTheListWithItsPartitions) {
  DeviceMachine machine;
  machine.dfAnswer = kDf;
  gDriveBuildDriveListClass builder;
  build(builder);
  const gTypeValuePtr kept = gDrives->GetItem("disk1");

  machine.setMounts(false);
  std::filesystem::remove_all(machine.system.root() + "/sys/block/sdb");
  build(builder);
  EXPECT_EQ(names(), (std::vector<std::string>{"disk1", "disk12", "disk12s1"}));
  EXPECT_EQ(gDrives->GetItem("disk1"), kept);  // merged by name, never rebuilt
}

TEST(DriveListBuilder, RecordsWhoseNodeHasGoneAreRemovedExceptWithDevicesOnly) {
  for (const bool devonly : {false, true}) {
    DeviceMachine machine;
    machine.dfAnswer = kDf;
    gDrives->AddItem(std::make_shared<gTypeValueClass>("disk77"));
    gDriveBuildDriveListClass builder;
    builder.devonly = devonly;
    build(builder);
    EXPECT_EQ(gDrives->GetItem("disk77") != nullptr, devonly) << "devonly " << devonly;
    if (devonly) {
      EXPECT_EQ(names(), (std::vector<std::string>{"disk77", "disk1", "disk12", "disk5"}));
    }
  }
}

TEST(DriveListBuilder, RaisesItsEventsInOrderWithProgressWithinTheQuantity) {
  DeviceMachine machine;
  machine.dfAnswer = kDf;
  // Ten records whose nodes are gone: the title pass counts two steps for
  // each record, which runs past the quantity announced.
  for (int i = 90; i < 100; ++i)
    gDrives->AddItem(std::make_shared<gTypeValueClass>("disk" + std::to_string(i)));

  std::vector<std::string> events;
  gDriveBuildDriveListClass builder;
  const auto flag = [] { return gDriveFunctions::gDriveBuildDriveListInProgress ? "*" : ""; };
  builder.Start = [&] { events.push_back(std::string("Start") + flag()); };
  builder.GotQuantity = [&](int32_t n) {
    events.push_back("Quantity " + std::to_string(n) + flag());
  };
  builder.GotDevice = [&](int32_t n) { events.push_back(std::to_string(n)); };
  builder.Complete = [&] { events.push_back(std::string("Complete") + flag()); };
  runThread(builder);

  // Seven nodes (the final line end gives an empty, dropped one): quantity 17.
  std::vector<std::string> expected = {"Start", "Quantity 17*", "1", "2", "3", "4", "5", "6"};
  for (int step = 8; step < 8 + 16; ++step) {
    expected.push_back(std::to_string(std::min(step, 17)));
    expected.push_back(std::to_string(std::min(step + 1, 17)));
  }
  expected.push_back("Complete");
  EXPECT_EQ(events, expected);
  EXPECT_EQ(gDrives->GetItemCount(), 5);
}

TEST(DriveListBuilder, RefusesASecondBuildAndClearsItsFlagHoweverABuildEnds) {
  DeviceMachine machine;
  machine.dfAnswer = kDf;
  gDriveBuildDriveListClass builder;
  int starts = 0;
  builder.Start = [&] { ++starts; };

  gDriveFunctions::gDriveBuildDriveListInProgress = true;
  build(builder);
  EXPECT_EQ(starts, 0);
  EXPECT_TRUE(machine.commands.empty());

  gDriveFunctions::gDriveBuildDriveListInProgress = false;
  builder.GotQuantity = [](int32_t) { throw std::runtime_error("failed in the middle"); };
  EXPECT_THROW(build(builder), std::runtime_error);
  EXPECT_FALSE(gDriveFunctions::gDriveBuildDriveListInProgress);

  // Killed while it waits: the flag is cleared too, and the next build runs.
  builder.GotQuantity = [&](int32_t) { builder.Kill(); };
  runThread(builder);
  EXPECT_FALSE(gDriveFunctions::gDriveBuildDriveListInProgress);
  builder.GotQuantity = nullptr;
  build(builder);
  EXPECT_EQ(starts, 3);
  EXPECT_EQ(gDrives->GetItemCount(), 5);
}

TEST(DriveListBuilder, FiltersByKindSizeAndMediaName) {
  struct Case {
    const char* what;
    std::function<void(gDriveBuildDriveListClass&)> set;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"none", [](auto&) {}, {"disk1", "disk12", "disk12s1", "disk5", "disk5s1", "disk5s2"}},
      {"whole disks", [](auto& b) { b.devonly = true; }, {"disk1", "disk12", "disk5"}},
      // Only Apple_HFS content counts: the image's GUID-typed partition goes too.
      {"HFS partitions", [](auto& b) { b.volumeonly = true; }, {}},
      {"at most 2 GB",
       [](auto& b) { b.maxsize = 2147483648.0; },
       {"disk12", "disk12s1", "disk5s1", "disk5s2"}},
      {"at least 2 GB", [](auto& b) { b.minsize = 2147483648.0; }, {"disk1", "disk5", "disk5s1"}},
      // The media query names disk12 and disk12s1; disk1 is not taken for them.
      {"media read-only", [](auto& b) { b.mediatype = "read-only"; }, {"disk12", "disk12s1"}},
  };
  for (const Case& c : cases) {
    DeviceMachine machine;
    machine.dfAnswer = kDf;
    const DialogCatcher dialogs;
    gDriveBuildDriveListClass builder;
    c.set(builder);
    build(builder);
    EXPECT_EQ(names(), c.names) << c.what;
    // An empty list ends the program after telling the user, once.
    EXPECT_EQ(dialogs.messages.size(), c.names.empty() ? 1u : 0u) << c.what;
    EXPECT_EQ(gVarnholtGlobals1::gDoQuit, c.names.empty()) << c.what;
    if (c.names.empty()) {
      EXPECT_EQ(dialogs.messages.at(0), gVarnholtLanguageStrings::kText_NoDevicesAvailable());
    }
  }
}
