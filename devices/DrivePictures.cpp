#include "devices/DrivePictures.h"

#include <map>

#include "framework/Picture.h"
#include "framework/ThemeIcon.h"
#include "plugins/PictureBytes.h"

namespace gDriveFunctions {

namespace {

constexpr int kIconSize = 128;

struct DriveIconSource {
  QStringList themeNames;  // freedesktop names, the first the theme has wins
  const char* image;       // our drawn picture where the theme has none
  const char* mask;
};

// The device kinds' icons come from the desktop's icon theme; disk images
// have no icon there and always get ours.
DriveIconSource sourceOf(DriveIcon kind) {
  switch (kind) {
    case DriveIcon::Removable:
      return {{"drive-removable-media"}, "RemovableImage.pct", "RemovableMask.pct"};
    case DriveIcon::Internal:
      return {{"drive-harddisk"}, "InternalImage", "InternalMask"};
    case DriveIcon::Optical:
      return {{"media-optical", "drive-optical"}, "cdimage", "cdmask"};
    case DriveIcon::DiskImage:
      return {{}, "iconmountedimage", "iconmountedimagemask"};
    case DriveIcon::External:
      break;
  }
  return {{"drive-harddisk-usb", "drive-removable-media"}, "ExternalImage", "ExternalMask"};
}

struct IconPictures {
  fw::PicturePtr image;
  fw::PicturePtr mask;
};

// A theme icon is drawn once and kept for the run, as our pictures are.
IconPictures picturesOf(DriveIcon kind) {
  static std::map<DriveIcon, IconPictures> fromTheme;
  if (const auto kept = fromTheme.find(kind); kept != fromTheme.end()) return kept->second;
  const DriveIconSource source = sourceOf(kind);
  if (const auto icon = fw::ThemeIcon(source.themeNames, kIconSize))
    return fromTheme[kind] = {fw::IconPixels(*icon), fw::IconMask(*icon)};
  return {fw::PictureStore::get(source.image), fw::PictureStore::get(source.mask)};
}

}  // namespace

bool HasDriveIcon(DriveIcon kind) { return picturesOf(kind).image != nullptr; }

void StoreDriveIcon(gTypeValueClass& record, DriveIcon kind) {
  const IconPictures pictures = picturesOf(kind);
  if (!pictures.image || !pictures.mask) return;
  record.SetProperty("IconImage", PicturetoBinaryStringMBS(*pictures.image));
  record.SetProperty("IconImageMask", PicturetoBinaryStringMBS(*pictures.mask));
}

}  // namespace gDriveFunctions
