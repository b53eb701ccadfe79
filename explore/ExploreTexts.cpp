/*
 * Builds the wording of the explore window's scan, save, import and preview messages. Each
 * function looks up its text under a key made of "ExploreTexts." and its own name, hands along the
 * English wording, and fills %1, %2 ... with its arguments in order. Only kText_BadBlocksUnread
 * picks a singular or plural form, by its count. Texts that begin in lower case are reasons placed
 * into a larger sentence: ExploreScan's endEarly, for example, passes kText_DeviceRemoved() into
 * kText_ScanEndedEarly.
 */
#include "explore/ExploreTexts.h"

#include "base/LocalizedString.h"

namespace ExploreTexts {

namespace {

// The stored text of `name`, with %1, %2 ... replaced by the values in order.
std::string text(const char* name, const char* english,
                 std::initializer_list<std::string_view> values = {}) {
  // The lookup comes before the filling. A translation may therefore move %1 and %2 around and
  // still receive the matching values. The name "kText_ScanStopped", for example, is looked up as
  // "ExploreTexts.kText_ScanStopped".
  return Localization::FillPlaceholders(
      Localization::GetLocalizedString(std::string("ExploreTexts.") + name, english), values);
}

}  // namespace

std::string kCaption_ScanTitle(const std::string& device) {
  // ExploreScan passes the device's words from gDriveFunctions::DeviceWords, and the result titles
  // the progress window.
  return text("kCaption_ScanTitle", "Scanning %1", {device});
}
std::string kText_ScanStopped() { return text("kText_ScanStopped", "The scan was stopped."); }
std::string kText_ScanEndedEarly(const std::string& why) {
  // `why` is one of the lower-case reasons further down. ExploreScan appends "\r\r" and
  // kText_KeptFiles after this sentence.
  return text("kText_ScanEndedEarly", "The scan ended before it had covered what it was given: %1",
              {why});
}
std::string kText_KeptFiles(uint64_t count) {
  // The count goes through std::to_string, so it has no digit grouping: 12345 shows as "12345",
  // while the progress window's ",#" format groups it.
  return text("kText_KeptFiles",
              "The files found so far stay in the list (%1 in all); a new entire-device scan after "
              "a stop goes on "
              "near where this one stopped.",
              {std::to_string(count)});
}
std::string kText_BadBlocksUnread(uint64_t count, const std::string& bytes) {
  // This cannot go through text(), which has no plural form, so the key prefix is written out by
  // hand. A count of 1 takes .one and a count of 3 takes .other. `bytes` arrives already
  // formatted; ExploreScan derives it from BadBlocks times the device's block size.
  return Localization::FillPlaceholders(
      Localization::GetLocalizedPlural(
          "ExploreTexts.kText_BadBlocksUnread", static_cast<int64_t>(count),
          {.other = "%1 bad blocks (%2) could not be read: a file found where they lie holds "
                    "zeros in their place when it is copied.",
           .one = "%1 bad block (%2) could not be read: a file found where it lies holds zeros "
                  "in its place when it is copied."}),
      {std::to_string(count), bytes});
}
std::string kText_DeviceUnreadable(const std::string& reason) {
  // ExploreScan passes report.fatalReason, which is shown in parentheses when a fatal read error
  // is seen once "Finished" arrives.
  return text("kText_DeviceUnreadable", "the device could not be read further (%1).", {reason});
}
std::string kText_DeviceRemoved() {
  // This is the reason given when the scanner reports that the device is gone.
  return text("kText_DeviceRemoved", "the device was removed while it was being read.");
}
std::string kText_ScannerRefused(const std::string& message) {
  // `message` is the last error the scan's report kept. The reason is used when the scanner asks
  // for options again before asking for the source of the line it was sent.
  return text("kText_ScannerRefused", "the scanner refused its work (%1).", {message});
}
std::string kText_ToolEndedUnfinished() {
  // This reason covers the shell ending without "Finished". It also covers a free-space setup that
  // completed without a whole map and without an error text of its own.
  return text("kText_ToolEndedUnfinished",
              "the scanning tool ended before it had finished: it may have crashed, been ended, or "
              "be missing.");
}
std::string kText_FreeSpaceUnreadable(const std::string& reason) {
  // failBlockMap joins this text, "\r\r" and kText_OfferEntireDevice into one dialog. Answering OK
  // arms offerTimer_, which starts an entire-device scan.
  return text("kText_FreeSpaceUnreadable", "The free space of this volume could not be read: %1",
              {reason});
}
std::string kText_OfferEntireDevice() {
  return text("kText_OfferEntireDevice", "Would you like to scan the entire device instead?");
}
std::string kText_LineNotSendable(const std::string& what) {
  // `what` is the custom file of the current option line. The check runs before any state is
  // reset, so nothing starts.
  return text("kText_LineNotSendable",
              "The scanner cannot be given its work: the path of %1 is too long or holds control "
              "characters.",
              {what});
}
std::string kText_DeviceChanged(const std::string& device) {
  return text("kText_DeviceChanged",
              "The device %1 has changed since this window was opened. Close this window and open "
              "the device again.",
              {device});
}
std::string kText_DeviceNotListed(const std::string& device) {
  return text("kText_DeviceNotListed",
              "The device %1 is no longer in the list of drives. It may have been removed.",
              {device});
}
std::string kText_DeviceSizeUnknown(const std::string& device) {
  return text("kText_DeviceSizeUnknown",
              "The size of the device %1 is not known, so it cannot be explored.", {device});
}
std::string kText_CloseDuringScan() {
  return text("kText_CloseDuringScan",
              "A scan is running. Do you want to save the files found so far before closing?");
}
std::string kText_CloseWithUnsavedResults() {
  return text("kText_CloseWithUnsavedResults",
              "The results of the last scan have not been saved. Do you want to save them before "
              "closing?");
}
std::string kCaption_DontSave() { return text("kCaption_DontSave", "Don't Save"); }
std::string kText_NotSaved(const std::string& archive, const std::string& reason) {
  // This variant says nothing about the file; the next one adds that the file was left unchanged.
  return text("kText_NotSaved", "The results could not be saved to %1: %2.", {archive, reason});
}
std::string kText_NotSavedFileKept(const std::string& archive, const std::string& reason) {
  return text("kText_NotSavedFileKept",
              "The results could not be saved to %1: %2. The file was left as it was before.",
              {archive, reason});
}
std::string kText_SaveStopped(const std::string& archive, const std::string& written,
                              const std::string& total) {
  // `written` and `total` come in already formatted as strings.
  return text("kText_SaveStopped", "Saving was stopped. %1 holds %2 of the %3 found files.",
              {archive, written, total});
}
std::string kText_ArchiveNotOpened(const std::string& archive, const std::string& reason) {
  return text("kText_ArchiveNotOpened", "The archive %1 could not be opened: %2.",
              {archive, reason});
}
std::string kText_NotARegularFile() {
  return text("kText_NotARegularFile", "it is not a regular file");
}
std::string kText_NotAnArchive(const std::string& archive) {
  return text("kText_NotAnArchive",
              "%1 is not a result archive. The results in the window were left as they are.",
              {archive});
}
std::string kText_ArchiveOtherDevice(const std::string& archive, const std::string& archived,
                                     const std::string& device) {
  // The three values are filled in order: the archive, the device it names, and this window's
  // device.
  return text("kText_ArchiveOtherDevice",
              "The archive %1 was made from the device %2, not from this window's device %3. Its "
              "files were not listed: read from this device they would be other bytes. Open the "
              "archive in an explore window of the device it was made from. The results in the "
              "window were left as they are.",
              {archive, archived, device});
}
std::string kText_DeviceOfSize(const std::string& size) {
  return text("kText_DeviceOfSize", "of %1", {size});
}
std::string kText_ArchiveWithoutDevice(const std::string& archive, const std::string& device) {
  // Unlike kText_ArchiveOtherDevice, this text says the files are listed anyway, on the window's
  // device.
  return text("kText_ArchiveWithoutDevice",
              "The archive %1 does not say which device it was made from: it was saved by an "
              "earlier version of the program. Its files are listed on this window's device %2; "
              "salvage them only if the archive was made from this device.",
              {archive, device});
}
std::string kText_ArchiveDeviceUnchecked(const std::string& archive, const std::string& archived,
                                         const std::string& device) {
  // Here the files are listed as well, with the same warning, because the identity check could not
  // be made.
  return text("kText_ArchiveDeviceUnchecked",
              "The archive %1 was made from the device %2. Whether this window's device %3 is "
              "the same cannot be checked: its identity could not be read. Its files are listed "
              "on this device; salvage them only if the archive was made from it.",
              {archive, archived, device});
}
std::string kText_ImportSummary(const std::string& read, const std::string& archive,
                                const std::string& filtered, const std::string& duplicates) {
  // All four counts come in as strings, in the order read, archive, filtered, duplicates.
  return text("kText_ImportSummary",
              "%1 found files were read from %2: %3 left out by the format filter, %4 left out "
              "as duplicates.",
              {read, archive, filtered, duplicates});
}
std::string kText_ImportStopped() { return text("kText_ImportStopped", "The import was stopped."); }
std::string kText_ArchiveCut() {
  return text("kText_ArchiveCut",
              "The archive ends in the middle of a found file, which was left out.");
}
std::string kText_ArchiveDamaged() {
  return text("kText_ArchiveDamaged",
              "The archive is damaged after that point; the rest of it could not be read.");
}
std::string kCaption_PreviewName(const std::string& label, const std::string& type) {
  // The label and type are joined as "label (type)", with no text of its own apart from the
  // parentheses.
  return text("kCaption_PreviewName", "%1 (%2)", {label, type});
}
std::string kText_PreviewFailed(const std::string& why) {
  return text("kText_PreviewFailed", "The file could not be previewed: %1", {why});
}
std::string kText_PreviewOtherDevice(const std::string& source, const std::string& device) {
  return text(
      "kText_PreviewOtherDevice",
      "This file was found on %1, not on this window's device %2, so it cannot be previewed here.",
      {source, device});
}
std::string kText_PreviewUnreadable() {
  // Like the next text, this starts in lower case and ends in a full stop, the form of the reasons
  // above.
  return text("kText_PreviewUnreadable", "its blocks on the device could not be read.");
}
std::string kText_PreviewNotFound() {
  return text("kText_PreviewNotFound",
              "the scanner did not find the file at its place on the device.");
}

}  // namespace ExploreTexts
