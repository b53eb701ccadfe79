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

// A device whose row shows "row of <name>".
DriveValues drive(std::string name, std::string mounted, std::string whole, double size,
                  std::string format = "") {
  return {name, name, mounted, whole, "row of " + name, size, format};
}

}  // namespace

TEST(MainWindowDeviceLists, EachModeListsItsDevicesByWhatTheirRowsShow) {
  const std::vector<DriveValues> drives = {
      drive("disk2", "false", "Yes", 64e6),
      drive("disk2s1", "TRUE", "No", 32e6, "MSDOS"),
      drive("disk2s2", "false", "No", 16e6),
      drive("disk3", "false", "yes", 2e9),
      drive("disk3s1", "true", "No", 1e9, "ntfs"),
      drive("disk4", "true", "Yes", 8e6, "applehfs"),
      drive("disk5", "false", "Yes", 0),
      drive("disk6s1", "true", "No", 0, "msdos"),
  };
  // disk3s1 is mounted; disk2's mounted partition is not in this table, and
  // "disk1s" must not count for disk10.
  const std::string mount = "/dev/disk3s1 on /media/x (ntfs)\r/dev/disk10s2 on /y (msdos)\r";
  const DeviceLists::Lists lists = DeviceLists::Build(drives, mount);
  EXPECT_EQ(lists[0], (std::vector<Row>{{"disk2s1", "row of disk2s1"},
                                        {"disk4", "row of disk4"},
                                        {"disk6s1", "row of disk6s1"}}));
  EXPECT_EQ(lists[1], (std::vector<Row>{{"disk2", "row of disk2 (Not Mounted)"},
                                        {"disk3", "row of disk3"},
                                        {"disk4", "row of disk4 (Not Mounted)"}}));
  EXPECT_EQ(lists[2], (std::vector<Row>{{"disk2s1", "row of disk2s1"},
                                        {"disk4", "row of disk4"},
                                        {"disk6s1", "row of disk6s1"},
                                        {"disk2", "row of disk2"},
                                        {"disk2s2", "row of disk2s2"},
                                        {"disk3", "row of disk3"}}));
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
  record->SetProperty("Device Node", "/dev/sdc1");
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
  // The row's text is what its row shows, its name first.
  EXPECT_EQ(values[0].rowText, "PHOTOS 2.0 KB - /dev/sdc1 (disk7s1)");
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
