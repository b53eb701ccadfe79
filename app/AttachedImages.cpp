#include "app/AttachedImages.h"

#include "app/Window1Texts.h"
#include "base/Text.h"
#include "devices/DriveTexts.h"
#include "framework/Shell.h"
#include "platform/BlockDevices.h"
#include "platform/DeviceNames.h"
#include "platform/DiskImageAttach.h"
#include "privileged/AdminCommand.h"
#include "shared/FileSystemHelpers.h"
#include "shared/LogModule.h"

#include <set>

namespace AttachedImages {

namespace {

std::vector<std::string>& attachedDisks() {
  static std::vector<std::string> disks;
  return disks;
}

// Of those, the ones the administrator shell attached: it detaches them too.
std::set<std::string>& attachedAsAdministrator() {
  static std::set<std::string> disks;
  return disks;
}

// "/dev/loop3": the disk as the system names it. The devices are read
// afresh, never from a listing kept meanwhile (OneListingOfTheDevices): a
// drive-list build that yielded holds one from before this attach.
std::string shownNames(const platform::SystemPaths& paths, const std::vector<std::string>& disks) {
  const std::vector<platform::BlockDevice> devices = platform::ReadBlockDevices(paths);
  std::string text;
  for (const std::string& disk : disks) {
    const platform::BlockDevice* device = platform::FindIn(devices, disk);
    text += (text.empty() ? "" : ", ") + (device ? platform::KernelNodePath(*device)
                                                 : gDriveFunctions::kText_DeviceNotFound());
  }
  return text;
}

// hdid's reason, in the words of its failure (its exit code).
std::string failureMessage(int exitCode, const std::string& reason) {
  switch (static_cast<platform::AttachFailure>(exitCode)) {
    case platform::AttachFailure::NoImage:
      return tovrin::ReplaceAll(Window1Texts::kText_FileHoldsNoImage(), "#why", reason);
    case platform::AttachFailure::Unreadable:
      return tovrin::ReplaceAll(Window1Texts::kText_ImageUnreadable(), "#why", reason);
    case platform::AttachFailure::Refused:
      return tovrin::ReplaceAll(Window1Texts::kText_AttachCommandRefused(), "#command", reason);
    default:
      return Window1Texts::kText_ImageNotAttached() + (reason.empty() ? "" : "\r\r" + reason);
  }
}

// The whole disk hdid lists first ("/dev/disk12\t..."), or "" where it lists none.
std::string firstListedDisk(const std::string& output) {
  const std::string folder = "/dev/";
  if (output.compare(0, folder.size(), folder) != 0) return "";
  const size_t end = output.find_first_of(" \t\r\n", folder.size());
  const std::string name = output.substr(folder.size(), end - folder.size());
  const std::optional<platform::BsdName> parsed = platform::ParseBsdName(name);
  return parsed && parsed->partition == 0 ? name : "";
}

}  // namespace

Outcome Attach(const fw::FolderItem& image) {
  const platform::SystemPaths paths = platform::SystemPaths::FromEnvironment();
  if (const std::vector<std::string> disks = platform::DisksOfImage(paths, image.Path());
      !disks.empty())
    return {false, tovrin::ReplaceAll(Window1Texts::kText_ImageAlreadyAttached(), "#disks",
                                  shownNames(paths, disks))};

  fw::Shell shell;
  shell.Execute("hdid -nomount " + gVarnholtGlobals1::FS_FolderItemToEscapedUnixPath(image));
  std::string output = tovrin::Trim(shell.Result());
  int failure = shell.ErrorCode();
  // Where the desktop's disk service is missing or refuses, the
  // administrator shell the user signed in to attaches it.
  const bool throughAdministrator =
      failure == static_cast<int>(platform::AttachFailure::NotAllowed);
  if (throughAdministrator) {
    const platform::AttachResult attached =
        platform::AttachAsAdministrator(paths, image.Path(), privileged::RunAsAdministrator);
    failure = static_cast<int>(attached.failure);
    output = tovrin::Trim(attached.attached() ? attached.listing : attached.reason);
  }
  if (failure != 0) return {false, failureMessage(failure, output)};
  // An attach whose listing names no disk attached nothing the program can use.
  const std::string disk = firstListedDisk(output);
  if (disk.empty())
    return {false, failureMessage(static_cast<int>(platform::AttachFailure::SystemFailed), output)};
  attachedDisks().push_back(disk);
  if (throughAdministrator) attachedAsAdministrator().insert(disk);
  // Salvage and Expert read such a disk byte by byte; Recover has nothing to look at.
  if (platform::HoldsVolume(paths, disk) == false)
    return {true, tovrin::ReplaceAll(Window1Texts::kText_ImageHoldsNoVolume(), "#disk",
                                 shownNames(paths, {disk}))};
  return {true, ""};
}

const std::vector<std::string>& AttachedDisks() { return attachedDisks(); }

void DetachAll() {
  const platform::SystemPaths paths = platform::SystemPaths::FromEnvironment();
  std::vector<std::string> kept;
  for (const std::string& disk : attachedDisks()) {
    const bool asAdministrator = attachedAsAdministrator().count(disk) != 0;
    const platform::DetachResult result = platform::DetachDiskImage(
        paths, disk, asAdministrator ? privileged::RunAsAdministrator : platform::AdminRun());
    if (!result.detached) {
      LogModule::Application_Log("Could not detach " + disk + ": " + result.error);
      kept.push_back(disk);
    } else {
      attachedAsAdministrator().erase(disk);
    }
  }
  attachedDisks() = kept;
}

}  // namespace AttachedImages
