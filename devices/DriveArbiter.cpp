#include "devices/DriveArbiter.h"

#include <string>
#include <utility>

#include "devices/DeviceCommands.h"
#include "devices/DriveState.h"
#include "base/Text.h"
#include "platform/BlockDevices.h"
#include "shared/ProgramState.h"

using namespace gDriveFunctions;

void gDriveArbiter::Event_Action() {
  if (gVarnholtGlobals1::gApplication_IsFront && !gDriveBuildDriveListInProgress) {
    // Both answers name the devices of one listing.
    const platform::OneListingOfTheDevices oneListing;
    std::string devices = RunCommand("ls /dev/rdisk*");
    std::string mounts = RunCommand("mount");
    const int32_t deviceCount = fw::CountFields(devices, "/dev/");
    const int32_t driveCount = fw::CountFields(mounts, kLineEnd);
    if (driveCount != gDriveOldDriveCount || deviceCount != gDriveOldDeviceCount ||
        gDriveOldDeviceCount == -1 || devices != gDriveOldDeviceListing ||
        mounts != gDriveOldMountListing) {
      gDriveOldDeviceCount = deviceCount;
      gDriveOldDriveCount = driveCount;
      gDriveOldDeviceListing = std::move(devices);
      gDriveOldMountListing = std::move(mounts);
      if (BuildDriveList) BuildDriveList();
    }
  }
  SetPeriod(3000);
  if (Poll) Poll();
}
