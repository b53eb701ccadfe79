/*
 * Copies a mounted volume's identity and usage into a drive record, and lists the volumes mounted
 * from a device. The identity comes from the volume object. The usage comes from the second line
 * of df's output for the volume, whose fields are read by position after blanks are collapsed.
 */
#include "devices/DriveVolume.h"

#include "devices/DeviceCommands.h"
#include "devices/DriveNames.h"
#include "base/Text.h"
#include "framework/Thread.h"
#include "plugins/PictureBytes.h"
#include "shared/FileInformation.h"
#include "shared/MountedVolumes.h"
#include "shared/StringHelpers.h"

namespace gDriveFunctions {

std::string VolumeDisplayName(const fw::FolderItem& volume) { return volume.Name(); }

void StoreVolumeIdentity(gTypeValueClass& record, const fw::FolderItem& volume) {
  // A device's rows show the icon of its kind once the builder has stored
  // it; the volume's own (a folder) only stands in until then.
  if (record.GetProperty("IconImage").empty()) {
    constexpr int kIconSize = 128;
    if (const fw::PicturePtr icon = VarnholtGlobals_FileSystem1::FS_GetIconImage(volume, kIconSize))
      record.SetProperty("IconImage", PicturetoBinaryStringMBS(*icon));
    // The mask starts as a blank 128 by 128 picture, so a mask is stored even when the volume
    // supplies none.
    fw::Picture mask(kIconSize, kIconSize);
    if (const fw::PicturePtr iconMask =
            VarnholtGlobals_FileSystem1::FS_GetIconMask(volume, kIconSize))
      mask.graphics().DrawPicture(*iconMask, 0, 0);
    record.SetProperty("IconImageMask", PicturetoBinaryStringMBS(mask));
  }
  record.SetProperty("DisplayName", VolumeDisplayName(volume));
  record.SetProperty("Mounted", "true");
}

void StoreVolumeUsage(gTypeValueClass& record, const fw::FolderItem& volume) {
  const std::string output =
      RunCommand("df " + gVarnholtGlobals1::FS_FolderItemToEscapedUnixPath(volume));
  const std::string line = CollapseBlanks(tovrin::NthField(output, kLineEnd, 2));
  const auto blocks = [&](int field) { return tovrin::Val(tovrin::NthField(line, " ", field)); };
  // A file system that reports no size (some FUSE ones) tells nothing of its use either.
  const bool known = blocks(2) > 0;
  const auto bytes = [&](int field) {
    // Example: 2048 blocks in field 4 store 1048576 bytes as Available.
    return known ? gVarnholtGlobals1::Str_Num(static_cast<uint64_t>(blocks(field) * 512))
                 : std::string();
  };
  record.SetProperty("Used", bytes(3));
  record.SetProperty("Available", bytes(4));
  record.SetProperty("Percentage", known ? tovrin::NthField(line, " ", 5) : "");
}

std::string MountedVolumeNames(std::string_view bsdName,
                               const std::vector<gVarnholtGlobals1::MountedVolume>& volumes) {
  const bool wholeDisk = IsWholeDiskName(bsdName);
  std::string names;
  for (const gVarnholtGlobals1::MountedVolume& volume : volumes) {
    const fw::FolderItem root(volume.mountPoint);
    const bool matches = wholeDisk ? IsDeviceOrItsPartition(volume.bsdName, bsdName)
                                   : tovrin::eqNoCase(volume.bsdName, bsdName);
    // A volume whose mount point no longer exists is skipped.
    if (matches && root.Exists()) {
      // A partition stops at its first match, while a whole disk gathers every match.
      if (!wholeDisk) return VolumeDisplayName(root);
      names += (names.empty() ? "" : ", ") + VolumeDisplayName(root);
    }
    // Yields for every volume, matched or not.
    fw::Thread::Yield();
  }
  return names;
}

}  // namespace gDriveFunctions
