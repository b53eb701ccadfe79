/*
 * Builds the words shown for a device from its drive record: the row texts by kind, the node the
 * kernel gives it, and the wording of messages, which looks the device up in the drive list. Each
 * row kind takes as its headline the first non-empty entry of a fixed candidate list. It joins its
 * non-empty details with " - " and drops any piece equal to the headline. DeviceName reuses
 * TextsOfRow, so a message names a device exactly as its row does. Localized texts are fetched
 * again at each call.
 */
#include "devices/DriveTexts.h"

#include "base/Text.h"
#include "devices/DriveNames.h"
#include "devices/DriveState.h"
#include "platform/BlockDevices.h"
#include "platform/IoregOutput.h"
#include "shared/LanguageStrings.h"
#include "base/LocalizedString.h"
#include "shared/StringHelpers.h"

namespace gDriveFunctions {

namespace L = gVarnholtLanguageStrings;

namespace {

// The first non-empty candidate in order; "" when all are empty.
std::string firstOf(std::initializer_list<std::string> candidates) {
  for (const std::string& candidate : candidates)
    if (!candidate.empty()) return candidate;
  return "";
}

// The pieces that are not empty, joined by " - ".
std::string joined(std::initializer_list<std::string> pieces) {
  // Example: {"30.5 MB", "", "/dev/sdb"} gives "30.5 MB - /dev/sdb"; the empty piece adds no
  // separator.
  std::string text;
  for (const std::string& piece : pieces)
    if (!piece.empty()) text += (text.empty() ? "" : " - ") + piece;
  return text;
}

// A piece the headline already shows is not repeated after it.
std::string unlessShown(const std::string& piece, const std::string& headline) {
  // An exact comparison, so pieces that differ only in case both stay.
  return piece == headline ? "" : piece;
}

std::string availableText(const gTypeValueClass& record) {
  // An empty Available, as StoreVolumeUsage leaves it for a size of 0, gives the unknown text
  // instead of a size of 0 bytes.
  if (record.GetProperty("Available").empty()) return kText_AvailableUnknown();
  return L::kCaption_Available() + " " + ByteCountText(record, "Available");
}

// The word for a device that has not answered; "" for any other.
std::string notAnsweringText(const gTypeValueClass& record) {
  return IsNotAnswering(record) ? kText_NotAnswering() : "";
}

}  // namespace

bool IsNotAnswering(const gTypeValueClass& record) {
  return tovrin::eqNoCase(record.GetProperty(platform::kNotAnsweringKey), "Yes");
}

std::string kText_NotAnswering() {
  return Localization::GetLocalizedString(
      "gDriveFunctions.kText_NotAnswering",
      "not answering (busy or failing): what it holds is not known yet");
}

std::string kText_AvailableUnknown() {
  return Localization::GetLocalizedString("gDriveFunctions.kText_AvailableUnknown",
                                          "Available: not known while not mounted");
}

std::string ByteCountText(const gTypeValueClass& record, const char* key) {
  // An empty value is formatted as 0 bytes.
  return gVarnholtGlobals1::Str_FormatByteCount(tovrin::Val(record.GetProperty(key)));
}

std::string ShownNode(const platform::SystemPaths& paths, std::string_view bsdName) {
  const auto device = platform::FindByBsdName(paths, bsdName);
  return device ? platform::KernelNodePath(*device) : "";
}

std::string ShownNode(const gTypeValueClass& record) {
  const std::string node = record.GetProperty(kDeviceNodeKey);
  // A node stored by the builder wins; only a record without one asks the system, which may still
  // know the name.
  return node.empty() ? ShownNode(platform::SystemPaths::FromEnvironment(), record.name) : node;
}

std::string kText_DeviceNotFound() {
  return Localization::GetLocalizedString("gDriveFunctions.kText_DeviceNotFound",
                                          "(no longer found on this computer)");
}

std::string DeviceWords(std::string_view bsdName) {
  // The list's record is used when the list exists; before that only the system is asked.
  const gTypeValuePtr record = gDrives ? gDrives->GetItem(bsdName) : nullptr;
  const std::string node = record ? ShownNode(*record)
                                  : ShownNode(platform::SystemPaths::FromEnvironment(), bsdName);
  const std::string known = DeviceName(bsdName);
  // With neither a name nor a node, the not-found text is returned, never the bare device name.
  if (node.empty()) return known.empty() ? kText_DeviceNotFound() : known;
  return known.empty() ? node : known + " (" + node + ")";
}

std::string DeviceName(std::string_view bsdName) {
  const gTypeValuePtr record = gDrives ? gDrives->GetItem(bsdName) : nullptr;
  if (!record) return "";
  const std::string known = TextsOfRow(*record, RowKindOf(*record)).headline;
  // A headline that fell through to the node or to the not-found text is no real name, so "" is
  // returned.
  return known == ShownNode(*record) || known == kText_DeviceNotFound() ? "" : known;
}

std::string ImageFileName(const gTypeValueClass& record) {
  const std::string path = record.GetProperty(kImageFileKey);
  // With no '/', rfind gives npos and npos + 1 wraps to 0, so the whole value is returned; an
  // empty value gives "".
  return path.substr(path.rfind('/') + 1);
}

RowKind RowKindOf(const gTypeValueClass& record) {
  // Mounted is checked first, so a mounted whole disk gets a mounted row.
  if (tovrin::eqNoCase(record.GetProperty("Mounted"), "true")) return RowKind::Mounted;
  return IsWholeDiskName(record.name) ? RowKind::Disk : RowKind::Volume;
}

RowTexts TextsOfRow(const gTypeValueClass& record, RowKind kind) {
  std::string node = ShownNode(record);
  // With no node known, the not-found text stands in among the headline candidates and the
  // details.
  if (node.empty()) node = kText_DeviceNotFound();
  const std::string title = record.GetProperty("Drive Title");
  const std::string displayName = record.GetProperty("DisplayName");
  switch (kind) {
    case RowKind::Mounted: {
      // A mounted row has no label; its headline is "" when neither a display name nor a title is
      // set.
      const std::string headline = firstOf({displayName, title});
      return {"",
              headline,
              {joined({ByteCountText(record, "Size"), node, ImageFileName(record),
                       notAnsweringText(record)})}};
    }
    case RowKind::Disk: {
      const std::string headline = firstOf({displayName, ImageFileName(record), title, node});
      // Disk rows are also drawn for mounted records, so free space is appended only in that case.
      const bool mounted = tovrin::eqNoCase(record.GetProperty("Mounted"), "true");
      return {L::kCaption_Device(),
              headline,
              {joined({unlessShown(title, headline), ByteCountText(record, "Size"),
                       unlessShown(node, headline), notAnsweringText(record),
                       mounted ? availableText(record) : ""})}};
    }
    case RowKind::Volume: {
      // Volume rows have two details: the size line, then free space on a line of its own.
      const std::string headline =
          firstOf({displayName, record.GetProperty(kVolumeLabelKey), node});
      return {L::kCaption_Volume(),
              headline,
              {joined({L::kCaption_TotalSize() + " " + ByteCountText(record, "Size"),
                       unlessShown(node, headline), notAnsweringText(record)}),
               availableText(record)}};
    }
  }
  // Reached only for a value outside the three kinds: all texts empty.
  return {};
}

std::string RowTexts::Joined() const {
  std::string text = headline;
  // A space goes before each detail once the text is non-empty, even before an empty detail.
  for (const std::string& detail : details) text += (text.empty() ? "" : " ") + detail;
  return text;
}

}  // namespace gDriveFunctions
