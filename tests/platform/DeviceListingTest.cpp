#include "tests/support/FakeSystem.h"

#include "platform/BlockDevices.h"
#include "platform/DeviceListing.h"

#include <gtest/gtest.h>

using platform::AnswerDeviceListing;

TEST(DeviceListing, AnswersTheProgramsListingsInSortedMacForm) {
  FakeSystem system;
  FakeSystem::BuildStandardMachine(system);
  const auto paths = system.paths();
  struct Case {
    const char* command;
    const char* answer;
  };
  const Case cases[] = {
      {"ls /dev/disk*",
       "/dev/disk1\n/dev/disk12\n/dev/disk12s1\n/dev/disk5\n/dev/disk5s1\n/dev/disk5s2\n"},
      {"ls /dev/rdisk*",
       "/dev/rdisk1\n/dev/rdisk12\n/dev/rdisk12s1\n/dev/rdisk5\n/dev/rdisk5s1\n/dev/rdisk5s2\n"},
      {"ls /dev/disk?", "/dev/disk1\n/dev/disk5\n"},  // one digit only, whole disks only
      {"ls /dev/disk5s2", "/dev/disk5s2\n"},
      {" ls /dev/disk12 ", "/dev/disk12\n"},
      {"ls /dev/disk5s3", "ls: cannot access '/dev/disk5s3': No such file or directory\n"},
      {"ls /dev/disk13",
       "ls: cannot access '/dev/disk13': No such file or directory\n"},  // empty loop device
  };
  for (const Case& c : cases) {
    const auto answer = AnswerDeviceListing(paths, c.command);
    ASSERT_TRUE(answer) << c.command;
    EXPECT_EQ(*answer, c.answer) << c.command;
  }
}

TEST(DeviceListing, LeavesEveryOtherCommandToTheShell) {
  FakeSystem system;
  FakeSystem::BuildStandardMachine(system);
  for (const char* command :
       {"ls /dev/sdb1", "ls /dev/", "ls /dev/disk5;reboot", "ls -l /dev/disk*", "mount",
        "ls /dev/disk* /tmp", "echo ls /dev/disk*", "ls /dev/rdisk5"})
    EXPECT_FALSE(AnswerDeviceListing(system.paths(), command)) << command;
}

TEST(DeviceListing, NoDiskGivesLsOwnMessage) {
  FakeSystem system;
  system.write("sys/block/.keep", "");
  EXPECT_EQ(*AnswerDeviceListing(system.paths(), "ls /dev/disk?"),
            "ls: cannot access '/dev/disk?': No such file or directory\n");
}

// A burst of queries reads the devices once: a disk plugged in meanwhile shows
// only once the burst ends, except to a caller that reads the devices now
// (one that has just attached an image); another system's paths keep their
// own listing.
TEST(OneListingOfTheDevices, RepeatsItsListingUntilItEndsWhileAReadNowSeesTheChange) {
  FakeSystem system, other;
  FakeSystem::BuildStandardMachine(system);
  FakeSystem::BuildStandardMachine(other);
  const auto paths = system.paths();
  const auto listed = [&paths](const char* name) {
    return platform::FindByBsdName(paths, name).has_value();
  };
  {
    const platform::OneListingOfTheDevices listing;
    EXPECT_TRUE(listed("disk5s2"));
    system.addDisk("sdc", 20, "8:32", 2048, true, false);
    other.addDisk("sdc", 21, "8:32", 2048, true, false);
    EXPECT_FALSE(listed("disk20"));
    EXPECT_EQ(*AnswerDeviceListing(paths, "ls /dev/disk20"),
              "ls: cannot access '/dev/disk20': No such file or directory\n");
    EXPECT_TRUE(platform::FindIn(platform::ReadBlockDevices(paths), "disk20"));
    EXPECT_TRUE(platform::FindByBsdName(other.paths(), "disk21"));  // listed first now
    {
      const platform::OneListingOfTheDevices inner;  // a listing within a listing ends nothing
    }
    EXPECT_FALSE(listed("disk20"));
  }
  EXPECT_TRUE(listed("disk20"));
  EXPECT_EQ(*AnswerDeviceListing(paths, "ls /dev/disk20"), "/dev/disk20\n");
}
