/*
 * Reads an explore window's device facts from the global drive list by device name, and builds the
 * names used for scan records and suggested file names. Each function looks the record up again on
 * each call. A device that has left the list therefore gives a refusal or a fallback text.
 */
#include "explore/ExploreDevice.h"

#include <charconv>
#include <string_view>

#include "devices/DriveQueries.h"
#include "devices/DriveState.h"
#include "base/Text.h"
#include "explore/ExploreTexts.h"
#include "shared/ProgramState.h"
#include "shared/VarnAppGlobals.h"
#include "shared/VolumeHelpers.h"
#include "devices/DriveTexts.h"

namespace explore {

namespace {

constexpr std::string_view kDefaultBlockSize = "512";
constexpr std::string_view kHfsBlockSize = "4096";

gTypeValuePtr driveRecord(const std::string& bsdName) {
  // With no drive list at all, callers see the same nullptr as for a device that is not listed.
  return gDriveFunctions::gDrives ? gDriveFunctions::gDrives->GetItem(bsdName) : nullptr;
}

std::optional<uint64_t> decimal(std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be decimal digits: "1024" gives 1024, while "", "1024 KB", "-5" and values
  // that overflow uint64_t give nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ExploreDevice> ReadExploreDevice(const std::string& bsdName, std::string& refusal) {
  const gTypeValuePtr record = driveRecord(bsdName);
  if (!record) {
    refusal = ExploreTexts::kText_DeviceNotListed(gDriveFunctions::DeviceWords(bsdName));
    return std::nullopt;
  }
  const std::string sizeText = record->GetProperty("Size");
  const std::optional<uint64_t> size = decimal(sizeText);
  // A size of zero is refused like a missing size.
  if (!size || *size == 0) {
    refusal = ExploreTexts::kText_DeviceSizeUnknown(gDriveFunctions::DeviceWords(bsdName));
    return std::nullopt;
  }
  ExploreDevice device;
  device.thedevice = bsdName;
  device.sizeText = sizeText;
  device.devsize = *size;
  device.driveTitle = record->GetProperty("Drive Title");
  device.dablocksizeyo = record->GetProperty("Preferred Block Size");
  // With no preferred block size, 512 is used.
  if (device.dablocksizeyo.empty()) device.dablocksizeyo = kDefaultBlockSize;
  // A mounted HFS device uses 4096, overriding any preferred block size.
  if (gDriveFunctions::gDrive_CheckForHFS(bsdName) &&
      tovrin::eqNoCase(record->GetProperty("Mounted"), "True"))
    device.dablocksizeyo = kHfsBlockSize;

  const std::string fileSystem = gVarnholtGlobals1::FS_GetVolumeFormat(bsdName);
  // Only these two volume formats, compared without regard to case, allow a free-space scan.
  device.freeSpaceScan = tovrin::eqNoCase(fileSystem, "msdos") || tovrin::eqNoCase(fileSystem, "applehfs");

  device.myformat = gDriveFunctions::MediaWord(bsdName, record->GetProperty("IOMediaIcon"));
  return device;
}

std::string DescribeForRecord(const std::string& bsdName) {
  using namespace gVarnholtGlobals1;
  std::string description;
  if (const gTypeValuePtr record = driveRecord(bsdName)) {
    const std::string displayName = record->GetProperty("DisplayName");
    // The volume name is followed by the colon separator, then come title, colon, serial and a
    // line end, and then the device note.
    if (!displayName.empty()) description = displayName + colon;
    description += record->GetProperty("Drive Title") + colon + record->GetProperty("Serial") + cr;
  }
  return description + gDriveFunctions::Str_NoteDevice(bsdName);
}

std::string DeviceBaseName(const std::string& bsdName) {
  if (const gTypeValuePtr record = driveRecord(bsdName)) {
    // The display name is tried before the drive title, and empty values are skipped.
    for (const char* key : {"DisplayName", "Drive Title"}) {
      std::string name = record->GetProperty(key);
      if (!name.empty()) return name;
    }
  }
  return VarnAppGlobals::kApplication_Name();
}

}  // namespace explore
