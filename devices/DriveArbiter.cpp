#include "devices/DriveArbiter.h"

#include "devices/DeviceCommands.h"
#include "devices/DriveState.h"
#include "base/Text.h"
#include "shared/ProgramState.h"

using namespace gDriveFunctions;

void gDriveArbiter::Event_Action() {
  if (gVarnholtGlobals1::gApplication_IsFront && !gDriveBuildDriveListInProgress) {
    const int32_t deviceCount = fw::CountFields(RunCommand("ls /dev/rdisk*"), "/dev/");
    const int32_t driveCount = fw::CountFields(RunCommand("mount"), kLineEnd);
    if (driveCount != gDriveOldDriveCount || deviceCount != gDriveOldDeviceCount ||
        gDriveOldDeviceCount == -1) {
      gDriveOldDeviceCount = deviceCount;
      gDriveOldDriveCount = driveCount;
      if (BuildDriveList) BuildDriveList();
    }
  }
  SetPeriod(3000);
  if (Poll) Poll();
}
