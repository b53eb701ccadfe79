/*
 * Each function returns one message of the main window. It looks up the key "Window1." plus the
 * function's name in the installed translation table, and falls back to the English text given in
 * place. The lookup runs again on every call, so a table installed later changes what the next
 * call returns. Words starting with "#" come back unreplaced for the caller to fill; only the last
 * function fills anything itself, through a numbered marker.
 */
#include "app/Window1Texts.h"

#include "base/LocalizedString.h"
#include "privileged/RefusalTexts.h"

namespace Window1Texts {

std::string kText_NoRecoverDevice() {
  return Localization::GetLocalizedString(
      "Window1.kText_NoRecoverDevice",
      "No volume to recover from. This mode needs a mounted volume formatted FAT or HFS, such as a "
      "memory card "
      "or a USB stick; connect one, or choose Salvage or Expert for other devices.");
}

std::string kText_NoSalvageDevice() {
  return Localization::GetLocalizedString(
      "Window1.kText_NoSalvageDevice",
      "No disk was found. Connect the disk, or attach its disk image with "
      "File > Attach Disk Image.");
}

std::string kText_NoExploreDevice() {
  return Localization::GetLocalizedString("Window1.kText_NoExploreDevice",
                                          "No device to explore. This mode needs a mounted FAT or "
                                          "HFS volume, or a disk or partition that is not "
                                          "mounted.");
}

std::string kText_VolumeLeftOutUnreadable() {
  return Localization::GetLocalizedString(
      "Window1.kText_VolumeLeftOutUnreadable",
      "The volume mounted from #volume is left out: its device cannot be read by this account, "
      "so its format is not known.");
}

std::string kText_DeviceGone() {
  return Localization::GetLocalizedString("Window1.kText_DeviceGone",
                                          "The selected device is no longer connected. The device "
                                          "lists are being rebuilt; please select the device "
                                          "again.");
}

std::string kText_QuitStopsRecoveries() {
  return Localization::GetLocalizedString("Window1.kText_QuitStopsRecoveries",
                                          "Every recovery that is still running will be stopped.");
}

std::string kText_ImageAlreadyAttached() {
  return Localization::GetLocalizedString(
      "Window1.kText_ImageAlreadyAttached",
      "This disk image is attached already, as #disks. It is listed with the "
      "other devices.");
}

std::string kText_FileHoldsNoImage() {
  return Localization::GetLocalizedString(
      "Window1.kText_FileHoldsNoImage",
      "This file holds no disk image: #why. Choose the image file of a disk, a memory card or a "
      "partition.");
}

// Kept apart from kText_FileHoldsNoImage: here the file may well hold an image, but this account
// lacks read access, and "#why" carries the reason.
std::string kText_ImageUnreadable() {
  return Localization::GetLocalizedString(
      "Window1.kText_ImageUnreadable",
      "This file was not attached: your account cannot read it (#why). Ask its owner to let "
      "you read it, or choose a copy you can read.");
}

std::string kText_ImageNotAttached() {
  return Localization::GetLocalizedString("Window1.kText_ImageNotAttached",
                                          "The disk image could not be attached.");
}

std::string kText_ImageHoldsNoVolume() {
  return Localization::GetLocalizedString(
      "Window1.kText_ImageHoldsNoVolume",
      "No partition table and no volume were found on this file. It is attached as #disk and "
      "listed under Salvage and Expert, which read it byte by byte for the files it may still "
      "hold.");
}

// The translated sentence is fetched first, and its first "%1" is then replaced by the refusal
// text built for "#command". A translation without "%1" loses that text, and a second "%1" stays
// as it is, since FillPlaceholders replaces one occurrence per value.
std::string kText_AttachCommandRefused() {
  return Localization::FillPlaceholders(
      Localization::GetLocalizedString("Window1.kText_AttachCommandRefused",
                                       "The disk image was not attached: %1. Ask the computer's "
                                       "administrator to allow it, or attach the image another "
                                       "way."),
      {RefusalTexts::kText_RulesRefuse("#command")});
}

}  // namespace Window1Texts
