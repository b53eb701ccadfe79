/*
 * Answers questions about devices in the drive list: whether a device or one of its partitions
 * holds HFS content, which word names its medium, and a text note of one record's facts. Records
 * are found in gDrives by name, and the loops yield between items.
 */
#include "devices/DriveQueries.h"

#include "devices/DriveNames.h"
#include "devices/DriveState.h"
#include "devices/DriveVolume.h"
#include "devices/HfsContent.h"
#include "base/Text.h"
#include "framework/Thread.h"
#include "shared/LanguageStrings.h"
#include "shared/ProgramState.h"
#include "shared/StringHelpers.h"
#include "shared/VolumeHelpers.h"

namespace gDriveFunctions {

bool gDrive_CheckForHFS(std::string_view bsdName) {
  // GetItemCount gives the last index, with -1 for an empty list, so the bound is inclusive.
  for (int32_t i = 0; gDrives && i <= gDrives->GetItemCount(); ++i) {
    const gTypeValuePtr record = gDrives->GetItemByIndex(i);
    if (record && IsDeviceOrItsPartition(record->name, bsdName) &&
        IsHfsContent(record->GetProperty("Content")))
      return true;
    fw::Thread::Yield();
  }
  return false;
}

std::string MediaWord(std::string_view bsdName, std::string_view icon) {
  // A mounted volume gets "disk" with no trailing blank, while the other answers end in one.
  if (gVarnholtGlobals1::FS_FindVolume(bsdName)) return "disk";
  for (const char* cd : {"CD-R.icns", "CD-RW.icns", "CD.icns"})
    if (tovrin::eqNoCase(icon, cd)) return "CD ";
  return "disk ";
}

std::string Str_NoteDevice(std::string_view bsdName) {
  using gVarnholtGlobals1::colon;
  using gVarnholtGlobals1::cr;
  const gTypeValuePtr record = gDrives ? gDrives->GetItem(bsdName) : nullptr;
  // An unknown name gives a lone line end rather than an empty string.
  if (!record) return cr;
  // Everything below reads the record as found here: a rebuild may drop it
  // from the list meanwhile.

  std::string text = MountedVolumeNames(bsdName, gVarnholtGlobals1::MountedVolumes());
  if (text.empty() && !IsWholeDiskName(bsdName)) text = record->GetProperty("DisplayName");
  text += cr;

  if (const std::string title = record->GetProperty("Drive Title"); !title.empty())
    text += title + cr;
  if (const std::string serial = record->GetProperty("Serial"); !serial.empty())
    text += gVarnholtLanguageStrings::kCaption_Serial() + colon + serial + cr;
  if (const std::string size = record->GetProperty("Size"); !size.empty())
    text += gVarnholtLanguageStrings::kCaption_TotalSize() + colon +
            gVarnholtGlobals1::Str_FormatByteCount(tovrin::Val(size)) + cr;

  for (int32_t i = 0; i <= record->GetPropertyCount(); ++i) {
    std::string key, value;
    record->GetPropertyByIndex(i, key, value);
    // Keys such as IconImage and IconImageMask, whose values are picture byte strings, are left
    // out of the note.
    if (!tovrin::startsWithNoCase(key, "icon")) text += key + colon + value + cr;
    fw::Thread::Yield();
  }
  return text + cr;
}

}  // namespace gDriveFunctions
