/*
 * Builds the fake machine for device tests and takes it down again. The constructor fills the fake
 * system, creates the stick's mount folder, writes the mount table and exports the environment. It
 * then clears the drive module's globals and sends every shell command through an interceptor that
 * records it before answering. The destructor removes the interceptor and clears the globals
 * again, so the next test starts from the same state.
 */
#include "DeviceMachine.h"

#include <filesystem>

#include "devices/DriveState.h"
#include "framework/Picture.h"
#include "framework/Shell.h"
#include "platform/ShellSetup.h"
#include "shared/ProgramShells.h"
#include "shared/ProgramState.h"

void ResetDriveState() {
  using namespace gDriveFunctions;
  gDrives = std::make_shared<gTypeValueArray>();
  gDrivesListToCheck.clear();
  gDriveBuildDriveListInProgress = false;
  gDriveOldDeviceCount = 0;
  gDriveOldDriveCount = 0;
  gVarnholtGlobals1::cr = "\r";
  gVarnholtGlobals1::colon = " : ";
  gVarnholtGlobals1::comma = ", ";
  gVarnholtGlobals1::space = " ";
  gVarnholtGlobals1::gApplication_IsFront = true;
  gVarnholtGlobals1::gDoQuit = false;
}

DeviceMachine::DeviceMachine() {
  FakeSystem::BuildStandardMachine(system);
  std::filesystem::create_directories(stickMountPoint());
  setMounts(true);
  system.exportEnvironment();
  fw::PictureStore::setFolder(QString(TOVRIN_BUNDLE_DIR) + "/Resources");
  ResetDriveState();
  fw::Shell::setCommandInterceptor(
      [this, answer = Globals::DeviceQueryInterceptor(platform::PlatformBinFolder(TOVRIN_BUNDLE_DIR))](
          std::string_view command,
          const fw::ShellEnvironment& environment) -> std::optional<fw::Shell::CommandAnswer> {
        commands.emplace_back(command);
        // Only a command starting with "df " gets the canned text, and only while dfAnswer is set;
        // anything else goes to the device-query interceptor.
        if (dfAnswer && command.substr(0, 3) == "df ") return fw::Shell::CommandAnswer(*dfAnswer);
        return answer(command, environment);
      });
}

DeviceMachine::~DeviceMachine() {
  fw::Shell::setCommandInterceptor({});
  ResetDriveState();
}

void DeviceMachine::setMounts(bool stickMounted) const {
  std::string table =
      "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
      "27 1 8:0 / / rw,relatime - ext4 /dev/sda rw\n"
      "28 27 0:25 / /run rw,nosuid,nodev - tmpfs tmpfs rw,size=1024k\n";
  // The mount point is written with "\040" for its blank, the way mountinfo escapes it;
  // stickMountPoint() gives the same folder unescaped.
  if (stickMounted)
    table += "40 27 8:17 / " + system.root() +
             "/media/MY\\040DISK rw,nosuid,nodev,relatime shared:5 - vfat /dev/sdb1 rw\n";
  system.write("proc/self/mountinfo", table);
}
