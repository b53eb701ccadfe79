/*
 * Builds each message of the quick-recovery window. Each function looks up a localised text under
 * a key made of "QuickRecoveryTexts." and its own name, passing the English text alongside it.
 * Those with arguments then fill "%1", "%2" and "%3" in order. Counted messages go through the
 * plural lookup first, so the count chooses between the one and other forms before it is filled in
 * as the text "%1".
 */
#include "quickrecovery/RunTexts.h"

#include "base/LocalizedString.h"

namespace QuickRecoveryTexts {

namespace {

// The key is the prefix plus the name: for example, "kText_RunStopped" is looked up as
// "QuickRecoveryTexts.kText_RunStopped".
std::string text(const char* name, const char* english) {
  return Localization::GetLocalizedString(std::string("QuickRecoveryTexts.") + name, english);
}

// The count only selects the form here; it is not placed in the text, so each caller fills it in
// itself as the first placeholder.
std::string plural(const char* name, int64_t count, const Localization::PluralForms& english) {
  return Localization::GetLocalizedPlural(std::string("QuickRecoveryTexts.") + name, count,
                                          english);
}

// The second argument defaults to an empty string, so texts with a single "%1" still hand two
// values over; they fill "%1" and "%2" in that order.
std::string fill(std::string text, const std::string& first, const std::string& second = {}) {
  return Localization::FillPlaceholders(std::move(text), {first, second});
}

// Three values in order: searched as "%1", total as "%2", and the percent's decimal text as "%3".
// Callers pass both byte counts already formatted.
std::string searchedShare(const char* name, const char* english, const std::string& searched,
                          const std::string& total, int64_t percent) {
  return Localization::FillPlaceholders(text(name, english),
                                        {searched, total, std::to_string(percent)});
}

}  // namespace

// The device name as given becomes "%1"; nothing here checks whether it exists.
std::string kText_DeviceNotInList(const std::string& device) {
  return fill(text("kText_DeviceNotInList",
                   "The device %1 is no longer in the list of devices. Connect it again, then "
                   "choose it from the list."),
              device);
}
std::string kText_OutputDriveUnknown() {
  return text("kText_OutputDriveUnknown",
              "The drive that holds this folder could not be identified, so it cannot be told "
              "apart from the device "
              "being scanned. Please select a folder on another drive.");
}
// The path fills the quoted "%1" and the reason follows the colon as "%2"; the text adds the
// closing full stop, so the reason should not end with one.
std::string kText_SubFolderNotCreated(const std::string& path, const std::string& reason) {
  return fill(text("kText_SubFolderNotCreated", "The folder \"%1\" could not be created: %2."),
              path, reason);
}
std::string kText_AnswerNotSent() {
  return text("kText_AnswerNotSent",
              "An answer for the scanner was not sent: it held a line break or another control "
              "character, or was too long. The run was ended.");
}
std::string kText_OptionLineRefused() {
  return text("kText_OptionLineRefused",
              "The path of this output folder cannot be handed to the scanner: it is too long or "
              "holds control "
              "characters. Please select another folder.");
}
std::string kText_RunStopped() { return text("kText_RunStopped", "The recovery was stopped."); }
std::string kText_ScannerError(const std::string& message) {
  return fill(text("kText_ScannerError", "The scanner stopped with this error: %1"), message);
}
std::string kText_ToolEndedUnfinished() {
  return text("kText_ToolEndedUnfinished",
              "The scanning tool ended before it had finished: it may have crashed, been ended, or "
              "be missing.");
}
// The reason fills "%1" after the colon and ends the sentence, so it is passed as a whole clause,
// such as a refused-tool text.
std::string kText_ScannerNotRun(const std::string& why) {
  return fill(text("kText_ScannerNotRun", "The scanner was not run: %1"), why);
}
std::string kText_FreeSpaceUnreadable(const std::string& reason) {
  return fill(
      text("kText_FreeSpaceUnreadable", "The free space of the device could not be read: %1"),
      reason);
}
std::string kText_DeviceReadFailed(const std::string& reason) {
  return fill(text("kText_DeviceReadFailed", "The device could not be read to its end: %1"),
              reason);
}
std::string kText_DeviceRemoved() {
  return text("kText_DeviceRemoved",
              "The device was removed while it was being read, so the rest of it was not "
              "searched. Connect it again to search it.");
}
// The caller works out the percent; with 5 GB searched of 20 GB it passes 25, and the text then
// reads "(25%)".
std::string kText_SearchedOfDevice(const std::string& searched, const std::string& total,
                                   int64_t percent) {
  return searchedShare("kText_SearchedOfDevice",
                       "Only %1 of the device's %2 (%3%) were searched. The rest of the device "
                       "was not searched, because the output disk is full.",
                       searched, total, percent);
}
// Same as the device text, but the total is the free space that was to be searched rather than the
// whole device.
std::string kText_SearchedOfFreeSpace(const std::string& searched, const std::string& total,
                                      int64_t percent) {
  return searchedShare("kText_SearchedOfFreeSpace",
                       "Only %1 of the %2 of free space (%3%) were searched. The rest of the free "
                       "space was not searched, because the output disk is full.",
                       searched, total, percent);
}
// With the English forms, a count of 1 reads "1 file was saved in …" and a count of 3 reads "3
// files were saved in …". The folder fills "%2".
std::string kText_FilesSaved(int64_t count, const std::string& folder) {
  return fill(
      plural("kText_FilesSaved", count,
             {.other = "%1 files were saved in \"%2\".", .one = "%1 file was saved in \"%2\"."}),
      std::to_string(count), folder);
}
std::string kText_NoFileSaved() { return text("kText_NoFileSaved", "No file was saved."); }
// Only the count is filled in, so the bad-block text has no folder or name list.
std::string kText_BadBlocks(int64_t count) {
  return fill(plural("kText_BadBlocks", count,
                     {.other = "%1 bad blocks could not be read.",
                      .one = "%1 bad block could not be read."}),
              std::to_string(count));
}
std::string kText_NothingFound() {
  return text(
      "kText_NothingFound",
      "The scan is completed. No file of the chosen kinds was found, so nothing was saved.");
}
// The names arrive as one ready-made list and are placed whole as "%2"; the count sets the plural
// form and "%1".
std::string kText_CutFiles(int64_t count, const std::string& names) {
  return fill(plural("kText_CutFiles", count,
                     {.other = "%1 files were cut short (the rest of each was not found or could "
                               "not be written): %2.",
                      .one = "%1 file was cut short (the rest of it was not found or could not "
                             "be written): %2."}),
              std::to_string(count), names);
}
std::string kText_CutAtUnreadable(int64_t count, const std::string& names) {
  return fill(plural("kText_CutAtUnreadable", count,
                     {.other = "%1 files were cut short at sectors that could not be read, as "
                               "nothing past them could be placed: %2.",
                      .one = "%1 file was cut short at sectors that could not be read, as "
                             "nothing past them could be placed: %2."}),
              std::to_string(count), names);
}
// Each name as passed may already carry its own size in brackets; the text places the whole list
// unchanged.
std::string kText_LeftOutFiles(int64_t count, const std::string& names) {
  return fill(plural("kText_LeftOutFiles", count,
                     {.other = "%1 files were left out, as they did not fit on the output disk: "
                               "%2.",
                      .one = "%1 file was left out, as it did not fit on the output disk: %2."}),
              std::to_string(count), names);
}
// The caption of a dialog button, not a sentence, so it takes no placeholders.
std::string kCaption_OpenFolder() { return text("kCaption_OpenFolder", "Open Folder"); }

}  // namespace QuickRecoveryTexts
