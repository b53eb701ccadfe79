// Which devices each mode lists, with which row texts, and finding a device's
// row again after the lists were rebuilt.
#include <gtest/gtest.h>

#include "app/DeviceLists.h"
#include "devices/TypeValue.h"

namespace DeviceLists {
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.bsdName << " \"" << row.text << "\"";
}
}  // namespace DeviceLists

namespace {

using DeviceLists::DriveValues;
using DeviceLists::Row;

DriveValues drive(std::string name, std::string mounted, std::string whole, double size,
                  std::string format = "", std::string displayName = "", std::string title = "") {
  return {name, name, mounted, whole, displayName, title, size, format};
}

}  // namespace

TEST(MainWindowDeviceLists, EachModeListsItsDevicesWithTheirTexts) {
  const std::vector<DriveValues> drives = {
      drive("disk2", "false", "Yes", 64e6, "", "", "Stick"),
      drive("disk2s1", "TRUE", "No", 32e6, "MSDOS", "CARD"),
      drive("disk2s2", "false", "No", 16e6),
      drive("disk3", "false", "yes", 2e9, "", "", "Spare"),
      drive("disk3s1", "true", "No", 1e9, "ntfs", "Windows"),
      drive("disk4", "true", "Yes", 8e6, "applehfs", "Whole HFS", "Floppy"),
      drive("disk5", "false", "Yes", 0, "", "", "Empty reader"),
      drive("disk6s1", "true", "No", 0, "msdos", "NOSIZE"),
  };
  // disk3s1 is mounted; disk2's mounted partition is not in this table, and
  // "disk1s" must not count for disk10.
  const std::string mount = "/dev/disk3s1 on /media/x (ntfs)\r/dev/disk10s2 on /y (msdos)\r";
  const DeviceLists::Lists lists = DeviceLists::Build(drives, mount);
  EXPECT_EQ(lists[0], (std::vector<Row>{{"disk2s1", "CARD 30.5 MB"},
                                        {"disk4", "Whole HFS 7.6 MB"},
                                        {"disk6s1", "NOSIZE 0 Bytes"}}));
  EXPECT_EQ(lists[1], (std::vector<Row>{{"disk2", "Stick 61.0 MB /dev/disk2  (Not Mounted)"},
                                        {"disk3", "Spare 1.86 GB /dev/disk3 "},
                                        {"disk4", "Floppy 7.6 MB /dev/disk4  (Not Mounted)"}}));
  EXPECT_EQ(lists[2], (std::vector<Row>{{"disk2s1", "CARD 30.5 MB"},
                                        {"disk4", "Whole HFS 7.6 MB"},
                                        {"disk6s1", "NOSIZE 0 Bytes"},
                                        {"disk2", " /dev/disk2 Stick 61.0 MB"},
                                        {"disk2s2", " /dev/disk2s2 15.3 MB"},
                                        {"disk3", " /dev/disk3 Spare 1.86 GB"}}));
}

TEST(MainWindowDeviceLists, AnEmptyDriveListGivesThreeEmptyLists) {
  for (const auto& list : DeviceLists::Build({}, "")) EXPECT_TRUE(list.empty());
}

TEST(MainWindowDeviceLists, TheSnapshotCopiesValuesAndFormatsAreAskedForMountedVolumesOnly) {
  gTypeValueArray drives;
  auto record = std::make_shared<gTypeValueClass>("disk7s1");
  record->SetProperty("BSD Name", "disk7s1");
  record->SetProperty("Mounted", "true");
  record->SetProperty("Size", "2048");
  record->SetProperty("DisplayName", "PHOTOS");
  drives.AddItem(record);
  auto disk = std::make_shared<gTypeValueClass>("disk7");
  disk->SetProperty("BSD Name", "disk7");
  disk->SetProperty("Whole", "Yes");
  drives.AddItem(disk);

  std::vector<DriveValues> values = DeviceLists::Snapshot(drives);
  drives.RemoveAllItems();  // the copy does not depend on the records
  std::vector<std::string> asked;
  DeviceLists::AskVolumeFormats(values, [&](const std::string& name) {
    asked.push_back(name);
    return std::string("msdos");
  });
  EXPECT_EQ(asked, std::vector<std::string>{"disk7s1"});
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].displayName, "PHOTOS");
  EXPECT_EQ(values[0].size, 2048);
  EXPECT_EQ(values[0].format, "msdos");
  EXPECT_EQ(values[1].whole, "Yes");
  EXPECT_EQ(values[1].format, "");
}

TEST(MainWindowDeviceLists, ARowIsFoundByItsDeviceName) {
  const std::vector<Row> rows = {{"disk2", "a"}, {"disk2s1", "b"}, {"disk12", "c"}};
  EXPECT_EQ(DeviceLists::RowOf(rows, "disk2s1"), 1);
  EXPECT_EQ(DeviceLists::RowOf(rows, "DISK12"), 2);
  EXPECT_EQ(DeviceLists::RowOf(rows, "disk1"), -1);
  EXPECT_EQ(DeviceLists::RowOf(rows, ""), -1);
}
