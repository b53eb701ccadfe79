#include "app/AttachedImages.h"

#include "app/Window1Texts.h"
#include "base/Text.h"
#include "devices/DriveTexts.h"
#include "framework/Shell.h"
#include "platform/BlockDevices.h"
#include "platform/DeviceNames.h"
#include "platform/DiskImageAttach.h"
#include "shared/FileSystemHelpers.h"
#include "shared/LogModule.h"

namespace AttachedImages {

namespace {

std::vector<std::string>& attachedDisks() {
  static std::vector<std::string> disks;
  return disks;
}

// "/dev/loop3": the disk as the system names it.
std::string shownName(const platform::SystemPaths& paths, const std::string& disk) {
  const std::string node = gDriveFunctions::ShownNode(paths, disk);
  return node.empty() ? gDriveFunctions::kText_DeviceNotFound() : node;
}

std::string shownNames(const platform::SystemPaths& paths, const std::vector<std::string>& disks) {
  std::string text;
  for (const std::string& disk : disks) text += (text.empty() ? "" : ", ") + shownName(paths, disk);
  return text;
}

// hdid's reason, in the words of its failure (its exit code).
std::string failureMessage(int exitCode, const std::string& reason) {
  switch (static_cast<platform::AttachFailure>(exitCode)) {
    case platform::AttachFailure::NoImage:
      return tovrin::ReplaceAll(Window1Texts::kText_FileHoldsNoImage(), "#why", reason);
    case platform::AttachFailure::NotAllowed:
      return tovrin::ReplaceAll(Window1Texts::kText_AttachNotAllowed(), "#why", reason);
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
  const std::string output = tovrin::Trim(shell.Result());
  if (shell.ErrorCode() != 0) return {false, failureMessage(shell.ErrorCode(), output)};
  // An attach whose listing names no disk attached nothing the program can use.
  const std::string disk = firstListedDisk(output);
  if (disk.empty())
    return {false, failureMessage(static_cast<int>(platform::AttachFailure::SystemFailed), output)};
  attachedDisks().push_back(disk);
  // Salvage and Expert read such a disk byte by byte; Recover has nothing to look at.
  if (platform::HoldsVolume(paths, disk) == false)
    return {true, tovrin::ReplaceAll(Window1Texts::kText_ImageHoldsNoVolume(), "#disk",
                                 shownName(paths, disk))};
  return {true, ""};
}

const std::vector<std::string>& AttachedDisks() { return attachedDisks(); }

void DetachAll() {
  const platform::SystemPaths paths = platform::SystemPaths::FromEnvironment();
  std::vector<std::string> kept;
  for (const std::string& disk : attachedDisks()) {
    const platform::DetachResult result = platform::DetachDiskImage(paths, disk);
    if (!result.detached) {
      LogModule::Application_Log("Could not detach " + disk + ": " + result.error);
      kept.push_back(disk);
    }
  }
  attachedDisks() = kept;
}

}  // namespace AttachedImages
