/*
 * These are the explore window's texts for the user. Each function looks up a localized string
 * under "ExploreTexts." followed by its own name, passes the English wording along with that key,
 * and puts its arguments where %1 and %2 stand. Every text goes through the one helper below, so a
 * translation only has to keep its markers.
 */
#include "salvage/ExploreTexts.h"

#include "shared/LocalizedString.h"

namespace ExploreTexts {

namespace {

// The stored text of `name`, with %1 and %2 replaced.
std::string text(const char* name, const char* english, const std::string& first = {},
                 const std::string& second = {}) {
  // The key is the prefix plus the caller's name. For example, kText_ScanStopped asks for
  // "ExploreTexts.kText_ScanStopped".
  std::string result =
      Localization::GetLocalizedString(std::string("ExploreTexts.") + name, english);
  // %1 is filled in before %2 is searched for. Only the first occurrence of each marker is
  // replaced. A text without a marker simply drops that argument. For example, "Scanning %1" with
  // "disk2" becomes "Scanning disk2".
  for (const auto& [marker, value] : {std::pair{"%1", &first}, std::pair{"%2", &second}})
    if (const size_t at = result.find(marker); at != std::string::npos)
      result.replace(at, 2, *value);
  return result;
}

}  // namespace

std::string kCaption_ScanTitle(const std::string& device) {
  return text("kCaption_ScanTitle", "Scanning %1", device);
}
std::string kText_ScanStopped() { return text("kText_ScanStopped", "The scan was stopped."); }
// The reason goes after the colon as given, so it reads as the end of this sentence.
std::string kText_ScanEndedEarly(const std::string& why) {
  return text("kText_ScanEndedEarly", "The scan ended before it had covered what it was given: %1",
              why);
}
// std::to_string puts in no digit grouping: 1234 files show as "1234".
std::string kText_KeptFiles(uint64_t count) {
  return text("kText_KeptFiles",
              "The files found so far stay in the list (%1 in all); a new entire-device scan after "
              "a stop goes on "
              "near where this one stopped.",
              std::to_string(count));
}
std::string kText_DeviceUnreadable(const std::string& reason) {
  return text("kText_DeviceUnreadable", "the device could not be read further (%1).", reason);
}
std::string kText_ScannerRefused(const std::string& message) {
  return text("kText_ScannerRefused", "the scanner refused its work (%1).", message);
}
std::string kText_ToolEndedUnfinished() {
  return text("kText_ToolEndedUnfinished",
              "the scanning tool ended before it had finished: it may have crashed, been ended, or "
              "be missing.");
}
std::string kText_FreeSpaceUnreadable(const std::string& reason) {
  return text("kText_FreeSpaceUnreadable", "The free space of this volume could not be read: %1",
              reason);
}
std::string kText_OfferEntireDevice() {
  return text("kText_OfferEntireDevice", "Would you like to scan the entire device instead?");
}
// `what` names the item whose path could not be sent, and stands inside the sentence.
std::string kText_LineNotSendable(const std::string& what) {
  return text("kText_LineNotSendable",
              "The scanner cannot be given its work: the path of %1 is too long or holds control "
              "characters.",
              what);
}
std::string kText_DeviceChanged(const std::string& device) {
  return text("kText_DeviceChanged",
              "The device %1 has changed since this window was opened. Close this window and open "
              "the device again.",
              device);
}
// Both parts go in as given: ("photo", "JPEG") gives "photo (JPEG)".
std::string kCaption_PreviewName(const std::string& label, const std::string& type) {
  return text("kCaption_PreviewName", "%1 (%2)", label, type);
}
std::string kText_PreviewFailed(const std::string& why) {
  return text("kText_PreviewFailed", "The file could not be previewed: %1", why);
}
// %1 is the device the file was found on, and %2 is this window's device.
std::string kText_PreviewOtherDevice(const std::string& source, const std::string& device) {
  return text(
      "kText_PreviewOtherDevice",
      "This file was found on %1, not on this window's device %2, so it cannot be previewed here.",
      source, device);
}
std::string kText_PreviewNotFound() {
  return text("kText_PreviewNotFound",
              "the scanner did not find the file at its place on the device.");
}

}  // namespace ExploreTexts
