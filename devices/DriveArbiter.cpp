#include "devices/DriveArbiter.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devices/DeviceCommands.h"
#include "devices/DriveState.h"
#include "devices/DriveTexts.h"
#include "base/Text.h"
#include "platform/BlockDevices.h"
#include "platform/MediaFacts.h"
#include "shared/MountedVolumes.h"
#include "shared/ProgramState.h"

using namespace gDriveFunctions;

namespace {

// Whether a device the list marks as not answering has answered since. Each
// such device is asked again without waiting; one whose read is still stuck
// is not read a second time.
bool aDeviceNotAnsweringHasAnswered() {
  if (!gDrives) return false;
  const platform::SystemPaths paths = platform::SystemPaths::FromEnvironment();
  std::optional<std::vector<platform::BlockDevice>> devices;
  bool answered = false;
  for (int32_t j = 0; j <= gDrives->GetItemCount(); ++j) {
    const gTypeValuePtr record = gDrives->GetItemByIndex(j);
    if (!IsNotAnswering(*record)) continue;
    if (!devices) devices = platform::ListBlockDevices(paths);
    const platform::BlockDevice* device = platform::FindIn(*devices, record->name);
    // Every one is asked, so that each has a read under way.
    if (device && platform::MediaAnswersNow(paths, *device, *devices)) answered = true;
  }
  return answered;
}

}  // namespace

void gDriveArbiter::Event_Action() {
  if (gVarnholtGlobals1::gApplication_IsFront && !gDriveBuildDriveListInProgress) {
    // Both answers name the devices of one listing.
    const platform::OneListingOfTheDevices oneListing;
    std::string devices = RunCommand("ls /dev/rdisk*");
    std::string mounts = RunCommand("mount");
    const int32_t deviceCount = tovrin::CountFields(devices, "/dev/");
    const int32_t driveCount = tovrin::CountFields(mounts, kLineEnd);
    if (driveCount != gDriveOldDriveCount || deviceCount != gDriveOldDeviceCount ||
        gDriveOldDeviceCount == -1 || devices != gDriveOldDeviceListing ||
        mounts != gDriveOldMountListing) {
      gDriveOldDeviceCount = deviceCount;
      gDriveOldDriveCount = driveCount;
      gDriveOldDeviceListing = std::move(devices);
      gDriveOldMountListing = std::move(mounts);
      gVarnholtGlobals1::ForgetMountedVolumes();
      if (BuildDriveList) BuildDriveList();
    } else if (aDeviceNotAnsweringHasAnswered()) {
      if (BuildDriveList) BuildDriveList();
    }
  }
  SetPeriod(3000);
  if (Poll) Poll();
}
