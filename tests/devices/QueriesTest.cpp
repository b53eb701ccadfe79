// The device queries: the HFS check and the device description.
#include <gtest/gtest.h>

#include "DeviceMachine.h"
#include "devices/DriveNames.h"
#include "devices/DriveQueries.h"
#include "devices/DriveState.h"

using namespace gDriveFunctions;

namespace {

// Adds to the global gDrives. Callers start from ResetDriveState, directly or through
// DeviceMachine's constructor, so the list holds only what the test added.
void addRecord(const std::string& name,
               std::vector<std::pair<std::string, std::string>> properties) {
  auto record = std::make_shared<gTypeValueClass>(name);
  for (const auto& [key, value] : properties) record->SetProperty(key, value);
  gDrives->AddItem(record);
}

}  // namespace

TEST(DriveQueries, HfsOnlyWhenTheContentSaysHfsOnTheDeviceOrItsPartitions) {
  // Clears gDrives so records left by earlier tests cannot make a name count as HFS; the reset at
  // the end leaves none behind.
  ResetDriveState();
  EXPECT_FALSE(gDrive_CheckForHFS("disk1"));
  addRecord("disk1", {{"Content", "GUID_partition_scheme"}});
  addRecord("disk1s1", {{"Content", "C12A7328-F81F-11D2-BA4B-00A0C93EC93B"}, {"UUID", "0A1B"}});
  addRecord("disk10s1", {{"Content", "Apple_HFS"}});
  addRecord("disk2s2", {{"Content", "apple_hfsx"}});
  addRecord("disk3s1", {{"Content", "48465300-0000-11aa-aa11-00306543ecac"}});
  struct Case {
    const char* name;
    bool hfs;
  };
  // The cases show that Content and names are matched ignoring case ("apple_hfsx", "DISK2S2"). A
  // whole disk counts when one of its partitions does (disk10 through disk10s1), but a longer disk
  // number never does.
  for (const Case c :
       {Case{"disk1", false},  // an EFI partition's UUID is no HFS; disk10s1 is not disk1's
        Case{"disk10", true}, Case{"disk10s1", true}, Case{"disk2", true}, Case{"DISK2S2", true},
        Case{"disk3", true}, Case{"disk1s1", false}, Case{"disk", false}, Case{"", false}})
    EXPECT_EQ(gDrive_CheckForHFS(c.name), c.hfs) << c.name;
  ResetDriveState();
}

TEST(DriveQueries, NamesOfADeviceAndItsPartitions) {
  EXPECT_TRUE(IsDeviceOrItsPartition("disk1s2", "disk1"));
  EXPECT_TRUE(IsDeviceOrItsPartition("DISK1", "disk1"));
  // A partition is the name followed by "s" and digits, so "disk10" and "disk1s" are not disk1's.
  EXPECT_FALSE(IsDeviceOrItsPartition("disk10", "disk1"));
  EXPECT_FALSE(IsDeviceOrItsPartition("disk10s1", "disk1"));
  EXPECT_FALSE(IsDeviceOrItsPartition("disk1s", "disk1"));
  EXPECT_FALSE(IsDeviceOrItsPartition("disk1s20", "disk1s2"));
  EXPECT_EQ(DiskPartOf("disk12s3"), "disk12");
  EXPECT_EQ(ParentOf("disk12s3"), "disk12");
}

TEST(DriveQueries, DescriptionOfMountedAndUnmountedDevices) {
  DeviceMachine machine;  // disk1 is mounted on "/", disk5s1 on ".../MY DISK"
  addRecord("disk5s1", {{"Content", "DOS_FAT_32"},
                        {"Size", "2048"},
                        {"Drive Title", "ACME"},
                        {"Serial", "AC1"},
                        {"IconImage", "bytes"},
                        {"IOMediaIcon", "Removable.icns"}});
  addRecord("disk5s2", {{"DisplayName", "SPARE"}});
  addRecord("disk5", {});
  addRecord("disk55", {});

  // The mounted folder's name comes first, then title, serial and total size (2048 bytes shown as
  // "2.0 KB"). Every property follows as "key : value" in the order set, with IconImage's bytes
  // left out.
  EXPECT_EQ(Str_NoteDevice("disk5s1"),
            "MY DISK\rACME\rSerial : AC1\rTotal Size : 2.0 KB\rContent : DOS_FAT_32\rSize : 2048\r"
            "Drive Title : ACME\rSerial : AC1\rIOMediaIcon : Removable.icns\r\r");
  EXPECT_EQ(Str_NoteDevice("disk5s2"), "SPARE\rDisplayName : SPARE\r\r");
  EXPECT_EQ(Str_NoteDevice("disk5"), "MY DISK\r\r");
  EXPECT_EQ(Str_NoteDevice("disk55"), "\r\r");  // disk5's volume is not disk55's
  // A known record ends in "\r\r"; a name with no record gives a single "\r".
  EXPECT_EQ(Str_NoteDevice("disk99"), "\r");
}
