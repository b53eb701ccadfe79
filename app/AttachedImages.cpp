#include "app/AttachedImages.h"

#include <regex>

#include "app/Window1Texts.h"
#include "framework/Shell.h"
#include "base/Text.h"
#include "platform/DiskImageAttach.h"
#include "shared/FileSystemHelpers.h"
#include "shared/LogModule.h"

namespace AttachedImages {

namespace {

std::vector<std::string>& attachedDisks() {
  static std::vector<std::string> disks;
  return disks;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

Outcome Attach(const fw::FolderItem& image) {
  const platform::SystemPaths paths = platform::SystemPaths::FromEnvironment();
  if (const std::vector<std::string> disks = platform::DisksOfImage(paths, image.Path());
      !disks.empty())
    return {false,
            fw::ReplaceAll(Window1Texts::kText_ImageAlreadyAttached(), "#disks", joined(disks))};

  fw::Shell shell;
  shell.Execute("hdid -nomount " + gVarnholtGlobals1::FS_FolderItemToEscapedUnixPath(image));
  const std::string output = fw::Trim(shell.Result());
  if (shell.ErrorCode() != 0) {
    std::string message = Window1Texts::kText_ImageNotAttached();
    if (!output.empty()) message += "\r\r" + output;
    return {false, message};
  }
  std::smatch disk;
  if (std::regex_search(output, disk, std::regex("^/dev/(disk[0-9]+)\\b")))
    attachedDisks().push_back(disk[1]);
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
