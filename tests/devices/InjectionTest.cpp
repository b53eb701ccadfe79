// Text that comes from devices (model names, volume names) never changes a
// command line: a model and a mount point holding shell syntax run nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "DeviceMachine.h"
#include "devices/DriveListBuilder.h"
#include "devices/DriveState.h"
#include "devices/RegistryQueries.h"
#include "base/Text.h"

TEST(DeviceTextInCommands, AModelAndAVolumeNameHoldingShellSyntaxRunNothing) {
  DeviceMachine machine;  // df really runs here
  const std::string sentinel = machine.system.root() + "/F";
  const std::string evil =
      "Flash $(touch " + sentinel + ") `touch " + sentinel + "` ;touch " + sentinel + ";";
  machine.system.write("sys/block/sdb/device/vendor", "ACME\n");
  machine.system.write("sys/block/sdb/device/model", evil + "\n");
  machine.system.write("sys/block/sda/device/model", evil + "\n");
  // The stick mounted on a folder whose name is shell syntax as well.
  // (A file name holds no "/": this one touches a file in the working folder.)
  const std::string volumeName = "$(touch tovrin-injected) `touch tovrin-injected`";
  std::filesystem::remove("tovrin-injected");
  const std::string folder = machine.system.root() + "/media/" + volumeName;
  std::filesystem::create_directories(folder);
  machine.system.write("proc/self/mountinfo",
                       "27 1 8:0 / / rw,relatime - ext4 /dev/sda rw\n"
                       "40 27 8:17 / " +
                           tovrin::ReplaceAllB(folder, " ", "\\040") +
                           " rw,relatime - vfat /dev/sdb1 rw\n");

  gDriveBuildDriveListClass builder;
  builder.Event_Run();

  EXPECT_FALSE(std::filesystem::exists(sentinel));
  EXPECT_FALSE(std::filesystem::exists("tovrin-injected"));
  // (The registry stand-in already leaves shell syntax out of model names.)
  EXPECT_EQ(gDriveFunctions::gDrives->GetItem("disk5")
                ->GetProperty("Drive Title")
                .rfind("ACME Flash ", 0),
            0u);
  EXPECT_EQ(gDriveFunctions::gDrives->GetItem("disk5s1")->GetProperty("DisplayName"), volumeName);
  EXPECT_NE(gDriveFunctions::gDrives->GetItem("disk5s1")->GetProperty("Percentage").find('%'),
            std::string::npos);
  for (const std::string& command : machine.commands)
    EXPECT_EQ(command.find("touch"), std::string::npos) << command;
  // A name holding shell syntax is no device name: nothing is looked up.
  EXPECT_EQ(gDriveFunctions::gDrive_IORegSerial(evil), "");
  EXPECT_FALSE(std::filesystem::exists(sentinel));
}

TEST(DeviceTextInCommands, NamesThatAreNotDeviceNamesRunNoCommand) {
  DeviceMachine machine;
  for (const char* name : {"disk1; touch F", "disk1'", "$(x)", "", "sda"}) {
    EXPECT_EQ(gDriveFunctions::gDrive_IORegName(name), "") << name;
  }
  EXPECT_TRUE(machine.commands.empty());
  EXPECT_EQ(gDriveFunctions::gDrive_IORegName("disk5"), "ACME Flash Drive Media");
  EXPECT_EQ(gDriveFunctions::gDrive_IORegName("disk10"), "");  // disk1 is not taken for it
}

TEST(DeviceTextInCommands, SerialLookUpTakesTheObjectWithThatBsdName) {
  // Two disks of one model, and a model that contains the other's name.
  const std::string text =
      "+-o ATADeviceNub@0  <class ATADeviceNub>\r  | {\r  |   \"device model\" = \"WDC WD10\"\r"
      "  |   \"device serial\" = \"S0\"\r  |   \"BSD Name\" = \"disk10\"\r  | }\r"
      "+-o ATADeviceNub@1  <class ATADeviceNub>\r  | {\r  |   \"device model\" = \"WDC WD10\"\r"
      "  |   \"device serial\" = \"S1\"\r  |   \"BSD Name\" = \"disk1\"\r  | }\r"
      "+-o ATADeviceNub@2  <class ATADeviceNub>\r  | {\r  |   \"device model\" = \"WDC WD10 Pro\"\r"
      "  |   \"BSD Name\" = \"disk2\"\r  | }\r";
  EXPECT_EQ(gDriveFunctions::SerialOfDisk(text, "disk1", "device serial"), "S1");
  EXPECT_EQ(gDriveFunctions::SerialOfDisk(text, "disk10", "device serial"), "S0");
  EXPECT_EQ(gDriveFunctions::SerialOfDisk(text, "disk2", "device serial"), "");  // none of its own
  EXPECT_EQ(gDriveFunctions::SerialOfDisk(text, "disk3", "device serial"), "");
}
