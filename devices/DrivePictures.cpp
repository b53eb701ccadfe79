#include "devices/DrivePictures.h"

#include "framework/Picture.h"
#include "plugins/PictureBytes.h"

namespace gDriveFunctions {

namespace {

struct PicturePair {
  const char* image;
  const char* mask;
};

PicturePair picturesOf(DriveIcon kind) {
  switch (kind) {
    case DriveIcon::Removable: return {"RemovableImage.pct", "RemovableMask.pct"};
    case DriveIcon::Internal: return {"InternalImage", "InternalMask"};
    case DriveIcon::Optical: return {"cdimage", "cdmask"};
    case DriveIcon::DiskImage: return {"iconmountedimage", "iconmountedimagemask"};
    case DriveIcon::External: break;
  }
  return {"ExternalImage", "ExternalMask"};
}

}  // namespace

bool HasDriveIcon(DriveIcon kind) { return fw::PictureStore::get(picturesOf(kind).image) != nullptr; }

void StoreDriveIcon(gTypeValueClass& record, DriveIcon kind) {
  const PicturePair names = picturesOf(kind);
  const fw::PicturePtr image = fw::PictureStore::get(names.image);
  const fw::PicturePtr mask = fw::PictureStore::get(names.mask);
  if (!image || !mask) return;
  record.SetProperty("IconImage", PicturetoBinaryStringMBS(*image));
  record.SetProperty("IconImageMask", PicturetoBinaryStringMBS(*mask));
}

}  // namespace gDriveFunctions
