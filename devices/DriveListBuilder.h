// gDriveBuildDriveListClass: brings the drive list (gDriveFunctions::gDrives)
// up to date with the devices the system reports. One run lists the device
// nodes, reads every medium's registry properties, names each whole disk and
// looks up its serial number, notes what the user knows each device by (its
// kernel node, image file and volume label), adds mount state and volume
// usage, and removes the records that do not qualify or whose node has gone.
// Records are merged by name into the list that is there, never rebuilt from
// nothing.
//
// Events, raised on the builder's own thread, in this order: Start once,
// GotQuantity(steps) once, GotDevice(step) any number of times (never above
// the announced number of steps), Complete once. A run that finds a build in
// progress raises none. When a run leaves the list empty the user is told
// that no device was found and the program quits.
//
// The commands run through the synchronous shell: `ls /dev/disk*`, `ioreg`
// piped through `grep`, `disktool -g`, `df` and `ls /dev/NAME`. In the
// program the shell's command interceptor answers them all without starting
// a process (platform/DeviceQueries.h), as the stand-ins and df would.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devices/TypeValue.h"
#include "framework/Thread.h"

class gDriveBuildDriveListClass : public fw::Thread {
 public:
  bool devonly = false;            // whole disks only; no volume data
  bool nosmart = false;            // not read
  std::string mediatype;           // when set, only the disks the media-type query names
  bool allowcd = false;            // keep optical media (else they are removed)
  bool volumeonly = false;         // partitions only, and only HFS ones
  bool hidedevvolnames = false;    // not read
  double maxsize = 0;              // when above 0, media above this size are removed
  double minsize = 0;              // when above 0, media below this size are removed
  bool allowCDsubvolumes = false;  // not read

  std::function<void(int32_t steps)> GotQuantity;
  std::function<void(int32_t step)> GotDevice;
  std::function<void()> Complete;
  std::function<void()> Start;

  // The run: refuses while a build is in progress; the in-progress flag is
  // cleared however the build ends.
  void Event_Run() override;
  void BuildList_MacOS();

 private:
  void raiseGotDevice(int32_t step);
  bool passesNameFilters(const std::string& name, const std::string& mediaText) const;
  void addNodeRecords(const std::vector<std::string>& nodes, const std::string& mediaText);
  void applyRegistryProperties(const std::string& propertyText);
  // False when the record was removed.
  bool applyRegistryLine(const gTypeValuePtr& record, const std::string& line);
  void applyTitlesAndSerials(int32_t firstStep);
  // What the user knows each device by: its kernel node, a disk image's
  // file, its volume's label (read from the system directly, not through a
  // command).
  void applyIdentities();
  void applyVolumesAndPrune();
  // False when the record was removed.
  bool applyVolumeData(const gTypeValuePtr& record);

  int32_t quantity_ = 0;
};
