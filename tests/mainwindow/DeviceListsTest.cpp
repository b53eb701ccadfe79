// Which devices each mode lists, with which row texts, and finding a device's
// row again after the lists were rebuilt.
#include <gtest/gtest.h>

#include "app/DeviceLists.h"
#include "devices/TypeValue.h"

namespace DeviceLists {
// Google Test finds this PrintTo through argument-dependent lookup because it sits in the
// namespace of Row, so a failed comparison of rows prints each row's device name and quoted text
// instead of raw bytes.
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
  // The name fills both leading fields and the row text is "row of " plus the name, so each
  // expected list can be read back to the records it came from; the last field is left empty.
  return {name, name, mounted, whole, "row of " + name, size, format, ""};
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
  // The mount text is one entry per line, separated by "\r", and only its "/dev/<name>" parts are
  // consulted.
  const DeviceLists::Lists lists = DeviceLists::Build(drives, mount);
  // List 0 holds the records whose Mounted value reads true in any letter case, in input order,
  // including disk6s1 of size 0; disk3s1 is marked mounted yet is expected here in no list.
  EXPECT_EQ(lists[0], (std::vector<Row>{{"disk2s1", "row of disk2s1"},
                                        {"disk4", "row of disk4"},
                                        {"disk6s1", "row of disk6s1"}}));
  // List 1 holds the whole disks, with Whole compared without case, and leaves out disk5, whose
  // size is 0. disk2 and disk4 get " (Not Mounted)" because no entry of the mount text belongs to
  // them. disk3 keeps its plain text because "/dev/disk3s1" is in the table.
  EXPECT_EQ(lists[1], (std::vector<Row>{{"disk2", "row of disk2 (Not Mounted)"},
                                        {"disk3", "row of disk3"},
                                        {"disk4", "row of disk4 (Not Mounted)"}}));
  // List 2 is list 0 followed by the records not marked mounted, each in input order, so disk2
  // follows disk6s1 even though it comes first among the drives.
  EXPECT_EQ(lists[2], (std::vector<Row>{{"disk2s1", "row of disk2s1"},
                                        {"disk4", "row of disk4"},
                                        {"disk6s1", "row of disk6s1"},
                                        {"disk2", "row of disk2"},
                                        {"disk2s2", "row of disk2s2"},
                                        {"disk3", "row of disk3"}}));
}

// Building from no drives and an empty mount text still yields three lists, and each of them is
// empty.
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

  // Snapshot turns each record into a DriveValues in the array's order. The following
  // RemoveAllItems shows that nothing read later reaches back into the records.
  std::vector<DriveValues> values = DeviceLists::Snapshot(drives);
  drives.RemoveAllItems();  // the copy does not depend on the records
  std::vector<std::string> asked;
  // The first callback supplies a volume's format and the second says whether its format is
  // hidden. Only disk7s1, the one marked mounted, is passed to either of them.
  DeviceLists::AskVolumeFormats(
      values,
      [&](const std::string& name) {
        asked.push_back(name);
        return std::string("msdos");
      },
      [&](const std::string& name) {
        asked.push_back("hidden " + name);
        return true;
      });
  // A volume of a known format is not asked whether its format is hidden.
  EXPECT_EQ(asked, std::vector<std::string>{"disk7s1"});
  EXPECT_FALSE(values[0].formatHidden);
  ASSERT_EQ(values.size(), 2u);
  // The row's text is what its row shows, its name first.
  EXPECT_EQ(values[0].rowText, "PHOTOS 2.0 KB - /dev/sdc1");
  EXPECT_EQ(values[0].node, "/dev/sdc1");
  EXPECT_EQ(values[0].size, 2048);
  EXPECT_EQ(values[0].format, "msdos");
  EXPECT_EQ(values[1].whole, "Yes");
  // disk7 is not marked mounted, so it is never asked for a format and keeps the empty one.
  EXPECT_EQ(values[1].format, "");
}

TEST(MainWindowDeviceLists, RowsGoInTheKernelsNodeOrderWhicheverDeviceComesOrGoes) {
  const auto device = [](std::string name, std::string whole, std::string node) {
    DriveValues values = drive(name, "false", whole, 1e6);
    values.node = std::move(node);
    return values;
  };
  // Lists the device names of list 2 built with an empty mount text; every device here is
  // unmounted, so all six land in that list.
  const auto explored = [](const std::vector<DriveValues>& drives) {
    std::vector<std::string> names;
    const DeviceLists::Lists lists = DeviceLists::Build(drives, "");
    for (const Row& row : lists[2]) names.push_back(row.bsdName);
    return names;
  };
  std::vector<DriveValues> drives = {
      device("disk30", "Yes", "/dev/sdb"),        device("disk7", "Yes", "/dev/loop10"),
      device("disk7s1", "No", "/dev/loop10p1"),   device("disk12", "Yes", "/dev/loop2"),
      device("disk9", "Yes", "/dev/nvme0n1"),     device("disk30s1", "No", "/dev/sdb1")};
  // The order follows the nodes, not the names: loop2 comes before loop10 because the numbers
  // compare as numbers, loop devices come before nvme0n1, and nvme0n1 before sdb. A partition such
  // as loop10p1 follows its disk.
  EXPECT_EQ(explored(drives),
            (std::vector<std::string>{"disk12", "disk7", "disk7s1", "disk9", "disk30", "disk30s1"}));
  // An image attached again (a new name, a node between others) and a disk gone.
  drives.push_back(device("disk41", "Yes", "/dev/loop3"));
  // Index 4 is disk9 (/dev/nvme0n1). disk41 on /dev/loop3 then lands between disk12 (loop2) and
  // disk7 (loop10), even though it was appended last.
  drives.erase(drives.begin() + 4);
  EXPECT_EQ(explored(drives),
            (std::vector<std::string>{"disk12", "disk41", "disk7", "disk7s1", "disk30", "disk30s1"}));
}

// RowOf compares whole names without letter case: "DISK12" finds row 2, "disk1" does not match the
// prefix of disk12, and a missing or empty name gives -1.
TEST(MainWindowDeviceLists, ARowIsFoundByItsDeviceName) {
  const std::vector<Row> rows = {{"disk2", "a"}, {"disk2s1", "b"}, {"disk12", "c"}};
  EXPECT_EQ(DeviceLists::RowOf(rows, "disk2s1"), 1);
  EXPECT_EQ(DeviceLists::RowOf(rows, "DISK12"), 2);
  EXPECT_EQ(DeviceLists::RowOf(rows, "disk1"), -1);
  EXPECT_EQ(DeviceLists::RowOf(rows, ""), -1);
}

// A mounted volume whose format is empty is asked whether that format is hidden. disk7s1 answers
// yes and disk9s1 no; disk8s1, which has "msdos", is never asked, and disk10 is not mounted.
TEST(MountedVolumesWithoutUdevInTheMainWindow, TheRecoverListSaysWhichVolumeItLeavesOutAndWhy) {
  const auto mounted = [](std::string name, std::string node) {
    DriveValues values = drive(name, "true", "No", 1e9);
    values.node = std::move(node);
    return values;
  };
  std::vector<DriveValues> drives = {mounted("disk7s1", "/dev/sdc1"), mounted("disk8s1", "/dev/sdd1"),
                                     mounted("disk9s1", "/dev/sde1"), drive("disk10", "false", "Yes", 1e9)};
  std::vector<std::string> askedHidden;
  DeviceLists::AskVolumeFormats(
      drives,
      [](const std::string& name) { return std::string(name == "disk8s1" ? "msdos" : ""); },
      [&](const std::string& name) {
        askedHidden.push_back(name);
        return name == "disk7s1";  // disk9s1: an ext4 volume the account can tell
      });
  EXPECT_EQ(askedHidden, (std::vector<std::string>{"disk7s1", "disk9s1"}));
  // Only disk7s1 is explained, by its node and the reason. disk9s1 is not explained, although it
  // is left out of list 0 as well.
  const std::string why = DeviceLists::WhyVolumesLeftOut(drives);
  EXPECT_NE(why.find("/dev/sdc1"), std::string::npos) << why;
  EXPECT_NE(why.find("its device cannot be read by this account"), std::string::npos) << why;
  for (const char* other : {"/dev/sdd1", "/dev/sde1", "disk10"})
    EXPECT_EQ(why.find(other), std::string::npos) << other;
  // Of the three mounted volumes, list 0 keeps only the one with a known format.
  EXPECT_TRUE(DeviceLists::Build(drives, "")[0].size() == 1u);  // disk8s1 alone
  // Once no value has formatHidden set, nothing remains to explain and the text is empty.
  drives[0].formatHidden = false;
  EXPECT_EQ(DeviceLists::WhyVolumesLeftOut(drives), "");
}
