/*
 * Carries out one drive-list build as a chain of passes over gDrives. Records are added from the
 * node listing, then filled from registry property blocks, whole-disk titles and serials, device
 * identities and volume data, and a record is removed as soon as a filter or check fails it.
 * Progress steps run from 1 up to the node count plus 10; raiseGotDevice caps every step at that
 * total. The in-progress flag and the single listing and look at the devices cover the whole
 * build, and Event_Run clears them before Complete is raised.
 */
#include "devices/DriveListBuilder.h"

#include <QCoreApplication>
#include <sys/statvfs.h>

#include <algorithm>
#include <map>
#include <memory>

#include "devices/DeviceCommands.h"
#include "devices/DriveNames.h"
#include "devices/DrivePictures.h"
#include "devices/DriveRecord.h"
#include "devices/DriveState.h"
#include "devices/DriveTexts.h"
#include "devices/DriveVolume.h"
#include "devices/RegistryQueries.h"
#include "devices/RegistryText.h"
#include "framework/OffThread.h"
#include "base/Text.h"
#include "platform/BlockDevices.h"
#include "platform/DeviceIdentity.h"
#include "platform/IoregOutput.h"
#include "platform/MediaFacts.h"
#include "shared/DialogFunctions.h"
#include "shared/LanguageStrings.h"
#include "shared/ProgramState.h"
#include "shared/StringHelpers.h"
#include "shared/VolumeHelpers.h"

using namespace gDriveFunctions;

namespace {

constexpr const char* kListNodes = "ls /dev/disk*";
// Keeps the IOMedia entries near a BSD Name line, cuts them to the brace-delimited property
// blocks, and drops the tree's "+-o" object lines.
constexpr const char* kListMediaProperties =
    "ioreg -c IOMedia -w 0 |grep BSD\\ Name -A 20 -B 20 | grep \\|\\ \\{ -A 30|grep \\|\\ \\} -B "
    "30|grep -v +-o";

std::string mediaTypeQuery(const std::string& mediatype) {
  // The media type is escaped before it goes into the grep pattern, and only the BSD Name lines
  // near its matches reach MediaTextNames.
  return "ioreg -w 0 -c IOMedia|grep " + gVarnholtGlobals1::Str_EscapeChars(mediatype) +
         " -A 16|grep \\} -B 20|grep BSD\\ Name";
}

bool isOpticalIcon(std::string_view icon) {
  for (const char* name : {"DVD+R.icns", "DVD+RW.icns", "DVD-R.icns", "DVD-RAM.icns", "DVD-RW.icns",
                           "DVD.icns", "CD-R.icns", "CD-RW.icns", "CD.icns"})
    if (tovrin::eqNoCase(icon, name)) return true;
  return false;
}

bool isWritable(const fw::FolderItem& volume) {
  struct statvfs status {};
  // The volume is writable only when statvfs succeeds and the read-only flag is clear, so a failed
  // call counts as not writable.
  return statvfs(volume.Path().c_str(), &status) == 0 && !(status.f_flag & ST_RDONLY);
}

// Clears the in-progress flag when the build ends, by return, exception or kill.
struct BuildInProgress {
  BuildInProgress() { gDriveBuildDriveListInProgress = true; }
  ~BuildInProgress() { gDriveBuildDriveListInProgress = false; }
  BuildInProgress(const BuildInProgress&) = delete;
  BuildInProgress& operator=(const BuildInProgress&) = delete;
};

}  // namespace

void gDriveBuildDriveListClass::Event_Run() {
  // A refused run returns before Start, so it raises no event at all.
  if (gDriveBuildDriveListInProgress) return;
  if (Start) Start();
  {
    // The flag lives only to the end of this block, so it is already cleared when Complete's
    // handlers run, and they may start another build.
    const BuildInProgress flag;
    // One build asks about every device several times: the devices are
    // listed once and each is probed once.
    const platform::OneListingOfTheDevices oneListing;
    const platform::OneLookAtTheMedia oneLook;
    BuildList_MacOS();
  }
  if (Complete) Complete();
}

void gDriveBuildDriveListClass::raiseGotDevice(int32_t step) {
  if (GotDevice) GotDevice(std::min(step, quantity_));
}

void gDriveBuildDriveListClass::BuildList_MacOS() {
  // gDrivesListToCheck is refilled from nothing on each run, while gDrives is merged into.
  gDrivesListToCheck.clear();
  const std::vector<std::string> nodes = NodeListFields(RunCommand(kListNodes));
  const std::string mediaText = mediatype.empty() ? "" : RunCommand(mediaTypeQuery(mediatype));
  const std::string propertyText = CleanPropertyText(RunCommand(kListMediaProperties));
  const int32_t nodeCount = static_cast<int32_t>(nodes.size());
  // addNodeRecords reports steps 1 to nodeCount, and applyTitlesAndSerials starts at nodeCount+1
  // and adds one step per record. For example, 4 nodes give 14 steps, and any later step is capped
  // at 14.
  quantity_ = nodeCount + 10;
  if (GotQuantity) GotQuantity(quantity_);

  addNodeRecords(nodes, mediaText);
  applyRegistryProperties(propertyText);
  applyTitlesAndSerials(nodeCount + 1);
  applyIdentities();
  applyVolumesAndPrune();

  // GetItemCount gives the last index, so -1 means that no record survived the passes.
  if (gDrives->GetItemCount() == -1) {
    gDialogFunctions::Global_Dialog(gVarnholtLanguageStrings::kText_NoDevicesAvailable());
    gVarnholtGlobals1::gDoQuit = true;
    QCoreApplication::quit();
  }
}

bool gDriveBuildDriveListClass::passesNameFilters(const std::string& name,
                                                  const std::string& mediaText) const {
  // Only device names become records: an empty piece (the listing's final
  // line end) or words of an error message do not.
  if (!QuotedDeviceName(name)) return false;
  const bool whole = IsWholeDiskName(name);
  // With volumeonly set, "disk2" is rejected and "disk2s1" passes, and devonly does the reverse.
  // The media-type test looks at the name's whole disk, so partitions follow their disk.
  return (mediatype.empty() || MediaTextNames(mediaText, DiskPartOf(name))) &&
         (!volumeonly || !whole) && (!devonly || whole);
}

void gDriveBuildDriveListClass::addNodeRecords(const std::vector<std::string>& nodes,
                                               const std::string& mediaText) {
  for (size_t i = 0; i < nodes.size(); ++i) {
    // Mid from position 6 drops a five-character prefix, so "/dev/disk2s1" gives "disk2s1".
    const std::string name = tovrin::Trim(tovrin::Mid(nodes[i], 6));
    if (passesNameFilters(name, mediaText)) {
      gDrives->AddItem(std::make_shared<gDriveTypeValueClass>(name));
      // The step is the node's position in the listing, so nodes that were skipped still move
      // progress on.
      raiseGotDevice(static_cast<int32_t>(i + 1));
    }
    Yield();
  }
}

void gDriveBuildDriveListClass::applyRegistryProperties(const std::string& propertyText) {
  for (const std::string& block : PropertyBlocks(propertyText)) {
    const std::string name = BlockName(block);
    // A block with no name, or whose record was filtered out or already removed, is skipped.
    const gTypeValuePtr record = name.empty() ? nullptr : gDrives->GetItem(name);
    if (record) {
      // Whether the device answered is this build's to say, not an earlier one's.
      record->RemoveProperty(platform::kNotAnsweringKey);
      for (const std::string& line : tovrin::Split(block, kLineEnd)) {
        // Lines without '=' are ignored. Once a line removes the record, the rest of its block is
        // not applied.
        if (line.find('=') != std::string::npos && !applyRegistryLine(record, line)) break;
        Yield();
      }
    }
    Yield();
  }
}

bool gDriveBuildDriveListClass::applyRegistryLine(const gTypeValuePtr& record,
                                                  const std::string& line) {
  const size_t equals = line.find('=');
  const std::string key = tovrin::Trim(line.substr(0, equals));
  std::string value = line.substr(equals + 1);
  const double number = tovrin::Val(value);

  // Removal causes are a zero preferred block size, a Size outside a positive minsize or maxsize
  // bound, or, with volumeonly, a Content value not starting with Apple_HFS. For example, minsize
  // 1e9 and Size 5e8 remove the record.
  const bool remove =
      (tovrin::eqNoCase(key, "Preferred Block Size") && number == 0) ||
      (tovrin::eqNoCase(key, "Size") && minsize > 0 && number < minsize) ||
      (tovrin::eqNoCase(key, "Size") && maxsize > 0 && number > maxsize) ||
      (volumeonly && tovrin::eqNoCase(key, "Content") && !tovrin::startsWithNoCase(value, "Apple_HFS"));
  if (remove) {
    gDrives->RemoveItem(record->name);
    return false;
  }

  if (tovrin::eqNoCase(key, "IOMediaIcon")) {
    value = IconFileName(value);
    if (tovrin::eqNoCase(value, "Removable.icns")) {
      StoreDriveIcon(*record, DriveIcon::Removable);
    } else if (tovrin::eqNoCase(value, "Internal.icns")) {
      // When the internal icon is missing, nothing is stored and the disk is not queued.
      // Partitions are never queued.
      if (HasDriveIcon(DriveIcon::Internal)) {
        if (IsWholeDiskName(record->name)) gDrivesListToCheck.push_back(record->name);
        StoreDriveIcon(*record, DriveIcon::Internal);
      }
    } else if (isOpticalIcon(value)) {
      // Optical media are removed unless allowcd is set. The Optical mark is set only when the
      // optical icon exists, and partitions take it from their disk in applyVolumeData.
      if (!allowcd) {
        gDrives->RemoveItem(record->name);
        return false;
      }
      if (HasDriveIcon(DriveIcon::Optical)) {
        record->SetProperty("Optical", "true");
        StoreDriveIcon(*record, DriveIcon::Optical);
      }
    } else {
      StoreDriveIcon(*record, DriveIcon::External);
    }
  }
  // Every key except IOBusyInterest is stored, and an icon key keeps the file name reduced by
  // IconFileName.
  if (!tovrin::eqNoCase(key, "IOBusyInterest")) record->SetProperty(key, value);
  return true;
}

void gDriveBuildDriveListClass::applyTitlesAndSerials(int32_t firstStep) {
  std::string disk, title, serial;
  int32_t step = firstStep;
  // j moves on only after a kept record, because removing one moves the next record into index j.
  for (int32_t j = 0; j <= gDrives->GetItemCount();) {
    raiseGotDevice(step);
    const gTypeValuePtr record = gDrives->GetItemByIndex(j);
    const std::string diskPart = DiskPartOf(record->name);
    // The title and serial are looked up once for each run of records on the same disk that follow
    // each other in the list.
    if (!tovrin::eqNoCase(diskPart, disk)) {
      disk = diskPart;
      const std::string registryName = gDrive_IORegName(diskPart);
      // Drops the last six characters of the registry name, and the clamp at zero makes a shorter
      // name give an empty title.
      title = tovrin::Left(registryName,
                       std::max<long long>(0, static_cast<long long>(registryName.size()) - 6));
      serial = gDrive_IORegSerial(diskPart);
    }
    // The cache is cleared so that the record that moves into index j looks its disk up again.
    if (tovrin::InStr(title, "sparse disk") > 0) {
      gDrives->RemoveItemByIndex(j);
      disk.clear();
      title.clear();
      serial.clear();
      Yield();
      continue;
    }
    // A title starting with "Apple UDIF", or any title starting with "Apple" that does not contain
    // "iPod", is shown as a disk image with the disk-image icon.
    if (tovrin::eqNoCase(tovrin::Left(title, 10), "Apple UDIF") ||
        (tovrin::startsWithNoCase(title, "Apple") && tovrin::InStr(title, "iPod") == 0)) {
      title = gVarnholtLanguageStrings::kCaption_DiskImage();
      StoreDriveIcon(*record, DriveIcon::DiskImage);
    }
    record->SetProperty("Drive Title", title);
    record->SetProperty("Serial", serial);
    raiseGotDevice(++step);
    ++j;
    Yield();
  }
}

void gDriveBuildDriveListClass::applyIdentities() {
  // Labels are read from the devices themselves where udev keeps no record:
  // off the event loop, as a device busy with a run answers late.
  const auto read = std::make_shared<std::map<std::string, platform::DeviceIdentity>>();
  // The identities are gathered off the event loop and read from the shared map once the call has
  // returned.
  fw::WaitOffThread([read, paths = platform::SystemPaths::FromEnvironment()] {
    *read = platform::IdentifyDevices(paths);
  });
  const std::map<std::string, platform::DeviceIdentity>& identities = *read;
  for (int32_t j = 0; j <= gDrives->GetItemCount(); ++j) {
    const gTypeValuePtr record = gDrives->GetItemByIndex(j);
    const auto found = identities.find(record->name);
    const platform::DeviceIdentity identity =
        found == identities.end() ? platform::DeviceIdentity{} : found->second;
    record->SetProperty(kDeviceNodeKey, identity.node);
    record->SetProperty(kImageFileKey, identity.imageFile);
    record->SetProperty(kVolumeLabelKey, identity.label);
    Yield();
  }
}

void gDriveBuildDriveListClass::applyVolumesAndPrune() {
  for (int32_t j = 0; j <= gDrives->GetItemCount();) {
    const gTypeValuePtr record = gDrives->GetItemByIndex(j);
    // A removed record moves the next one into index j, so j stays where it is.
    if (applyVolumeData(record)) ++j;
    Yield();
  }
}

bool gDriveBuildDriveListClass::applyVolumeData(const gTypeValuePtr& record) {
  const std::string name = record->name;
  // A partition takes its parent's Optical mark when the parent has one.
  if (!IsWholeDiskName(name))
    if (const gTypeValuePtr parent = gDrives->GetItem(ParentOf(name)))
      if (const std::string optical = parent->GetProperty("Optical"); !optical.empty())
        record->SetProperty("Optical", optical);
  // A record that still has no icon after the registry pass gets the external icon.
  if (record->GetProperty("IconImage").empty()) StoreDriveIcon(*record, DriveIcon::External);

  const auto quoted = QuotedDeviceName(name);
  if (quoted && gVarnholtGlobals1::FS_FindVolume(name)) {
    const std::string encoding = RunCommand("disktool -g " + *quoted);
    // When the volume encoding is 0 and the record has a Content Hint, Content is set to
    // Apple_HFS, so volumeonly and HFS checks accept it.
    if (tovrin::InStr(encoding, "The volume encoding is 0") > 0 &&
        !record->GetProperty("Content Hint").empty())
      record->SetProperty("Content", "Apple_HFS");
  }

  // With devonly, mount state, usage and the node check are all skipped.
  if (!devonly) {
    if (const auto volume = gVarnholtGlobals1::FS_FindVolume(name)) {
      StoreVolumeIdentity(*record, *volume);
      record->SetProperty("Writable", isWritable(*volume) ? "Yes" : "No");
      StoreVolumeUsage(*record, *volume);
    } else {
      record->SetProperty("Mounted", "false");
    }
    // The listing answers for valid names only; any other name has no node.
    if (!quoted || tovrin::InStr(RunCommand("ls /dev/" + name), "ls:") > 0) {
      gDrives->RemoveItem(name);
      return false;
    }
  }
  // CipherDiskFiltered media are removed whether or not devonly is set.
  if (tovrin::eqNoCase(record->GetProperty("Content"), "CipherDiskFiltered") ||
      tovrin::eqNoCase(record->GetProperty("Content Hint"), "CipherDiskFiltered")) {
    gDrives->RemoveItem(name);
    return false;
  }
  return true;
}
