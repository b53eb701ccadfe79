// Which devices an output folder's file system is stored on, over a made-up
// system: the standard machine plus a device-mapper device over sdb2, an md
// array over sdb1 and a second disk, and a btrfs mount with an anonymous
// device number.
#include "platform/PathStorage.h"

#include "tests/support/FakeSystem.h"

#include <gtest/gtest.h>

#include <map>

using namespace platform;

namespace {

class QuickRecoveryRunStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeSystem::BuildStandardMachine(system_);
    system_.addDisk("sdc", 6, "8:32", 2097152, false, false);
    system_.addDisk("dm-0", 20, "253:0", 3667968, false, false);
    system_.write("sys/block/dm-0/slaves/sdb2", "");
    system_.addDisk("md0", 21, "9:0", 2097152, false, false);
    system_.write("sys/block/md0/slaves/sdb1", "");
    system_.write("sys/block/md0/slaves/sdc", "");
    system_.write("proc/self/mountinfo",
                  "27 1 8:0 / / rw - ext4 /dev/sda rw\n"
                  "28 27 0:25 / /run rw - tmpfs tmpfs rw\n"
                  "50 27 0:40 / /srv rw - btrfs /dev/sdb2 rw\n"
                  "51 27 0:41 / /net rw - nfs server:/export rw\n");
    // These are the device numbers storageOf's lookup hands out, and any path missing here has
    // none. The image file sits on 8:17, which is sdb1 and ties loop0 to disk5. /srv's 0:40 is
    // anonymous, so only its mountinfo source /dev/sdb2 points at a disk.
    numbers_ = {
        {"/", {8, 0}},
        {"/media/stick", {8, 17}},
        {"/mnt/mapped", {253, 0}},
        {"/mnt/array", {9, 0}},
        {"/mnt/image", {259, 0}},
        {"/home/user/Pictures/card image.img", {8, 17}},
        {"/run/user", {0, 25}},
        {"/srv", {0, 40}},
        {"/net", {0, 41}},
    };
  }

  // StorageOfPath gets a path's device number only through this lookup, so editing numbers_ inside
  // a test changes what it finds.
  PathStorage storageOf(const std::string& path) {
    return StorageOfPath(system_.paths(), path,
                         [this](const std::string& p) -> std::optional<DeviceNumber> {
                           const auto it = numbers_.find(p);
                           if (it == numbers_.end()) return std::nullopt;
                           return it->second;
                         });
  }

  bool touches(const std::string& path, const std::string& bsdName) {
    const auto device = FindByBsdName(system_.paths(), bsdName);
    // A name not found adds a failure and gives false, so a mistyped case never passes silently.
    if (!device) ADD_FAILURE() << "no device " << bsdName;
    return device && StorageTouchesDevice(storageOf(path), *device);
  }

  FakeSystem system_;
  std::map<std::string, DeviceNumber> numbers_;
};

}  // namespace

// disk1 = sda, disk5 = sdb (disk5s1 = sdb1, disk5s2 = sdb2), disk6 = sdc,
// disk12 = loop0 (disk12s1 = loop0p1, its image on sdb1), disk20 = dm-0, disk21 = md0.
TEST_F(QuickRecoveryRunStorage, FolderAgainstScannedDevice) {
  struct Case {
    const char* what;
    const char* folder;
    const char* scanned;
    bool refused;
  };
  // refused is whether the folder's storage touches the scanned device at any level. That covers
  // the folder's own device, the disk holding it, and a device it is built on, such as dm-0's
  // sdb2, md0's members or the partition under the loop image.
  const Case cases[] = {
      {"partition, its own disk", "/media/stick", "disk5", true},
      {"partition, itself", "/media/stick", "disk5s1", true},
      {"partition, its sister", "/media/stick", "disk5s2", false},
      {"partition, another disk", "/media/stick", "disk1", false},
      {"whole disk, itself", "/", "disk1", true},
      {"whole disk, another disk", "/", "disk5", false},
      {"dm over sdb2, the disk below", "/mnt/mapped", "disk5", true},
      {"dm over sdb2, the partition below", "/mnt/mapped", "disk5s2", true},
      {"dm over sdb2, the dm device", "/mnt/mapped", "disk20", true},
      {"dm over sdb2, the other partition", "/mnt/mapped", "disk5s1", false},
      {"md over sdb1 and sdc, second member", "/mnt/array", "disk6", true},
      {"md over sdb1 and sdc, first member's disk", "/mnt/array", "disk5", true},
      {"md over sdb1 and sdc, unrelated partition", "/mnt/array", "disk5s2", false},
      {"loop image on sdb1, the disk holding the image", "/mnt/image", "disk5", true},
      {"loop image on sdb1, the partition holding it", "/mnt/image", "disk5s1", true},
      {"loop image on sdb1, the image disk", "/mnt/image", "disk12", true},
      {"loop image on sdb1, the image's partition", "/mnt/image", "disk12s1", true},
      {"loop image on sdb1, another disk", "/mnt/image", "disk1", false},
      {"tmpfs", "/run/user", "disk1", false},
      {"btrfs, anonymous number, source sdb2", "/srv", "disk5", true},
      {"btrfs, anonymous number, other partition", "/srv", "disk5s1", false},
      {"network share", "/net", "disk5", false},
  };
  for (const Case& c : cases) EXPECT_EQ(touches(c.folder, c.scanned), c.refused) << c.what;
}

TEST_F(QuickRecoveryRunStorage, TheWayDownIsListedTopFirst) {
  const PathStorage image = storageOf("/mnt/image");
  ASSERT_TRUE(image.known);
  // Each entry pairs a device with its whole disk, from the partition the folder is on down to
  // sdb1, where the file behind loop0 lies.
  const std::vector<StorageNode> expected = {{"loop0p1", "loop0"}, {"sdb1", "sdb"}};
  EXPECT_EQ(image.nodes, expected);

  const PathStorage tmpfs = storageOf("/run/user");
  // A tmpfs mount is known yet stored on no device, which is why the tmpfs case touches nothing.
  EXPECT_TRUE(tmpfs.known);
  EXPECT_TRUE(tmpfs.nodes.empty());
}

TEST_F(QuickRecoveryRunStorage, AnUnreadableWayIsUnknown) {
  // A path with no device number makes the whole answer unknown.
  EXPECT_FALSE(storageOf("/nowhere").known);
  // The image file behind loop0 has gone: its disk cannot be followed.
  numbers_.erase("/home/user/Pictures/card image.img");
  // Losing one step of the chain makes the answer unknown rather than a shorter chain.
  const PathStorage image = storageOf("/mnt/image");
  EXPECT_FALSE(image.known);
}

TEST_F(QuickRecoveryRunStorage, AnImageInsideItselfEnds) {
  // The image file lies on the image's own partition: the walk must stop.
  numbers_["/home/user/Pictures/card image.img"] = {259, 0};
  const PathStorage image = storageOf("/mnt/image");
  EXPECT_TRUE(image.known);
  EXPECT_EQ(image.nodes.size(), 1u);
}
