/*
 * Each function returns one salvage message through text(), which builds the lookup key from the
 * name it is given and passes the English wording along with it. Functions with arguments put them
 * into the numbered placeholders with FillPlaceholders, in the order they are listed. The summary
 * count picks its singular or plural form through GetLocalizedPlural. The lowercase texts without
 * a full stop are reasons, which kText_FailedFile puts after a colon.
 */
#include "explore/SalvageTexts.h"

#include "base/LocalizedString.h"
#include "shared/StringHelpers.h"

namespace ExploreSalvageTexts {

namespace {

// The key is "ExploreSalvageTexts." plus `name`, so each caller passes its own function name. The
// one exception is kText_FailedFile, which passes "kText_FailedFileAt" for its inner part.
std::string text(const char* name, const char* english) {
  return Localization::GetLocalizedString(std::string("ExploreSalvageTexts.") + name, english);
}

}  // namespace

std::string kText_WindowBusy() {
  return text("kText_WindowBusy",
              "This window is busy with a scan or a salvage. Wait until it has ended, or stop it, "
              "then try again.");
}
std::string kText_OutputDriveUnknown() {
  return text("kText_OutputDriveUnknown",
              "The drive that holds this folder could not be identified, so it cannot be told "
              "apart from the device "
              "being salvaged. Please select a folder on another drive.");
}
// The path is shown exactly as given, inside quotes, as %1.
std::string kText_OutputPathRefused(const std::string& path) {
  return Localization::FillPlaceholders(
      text("kText_OutputPathRefused",
           "The folder \"%1\" cannot be handed to the copy tool: its path holds a line break or "
           "another control "
           "character, or is too long. Please select another folder."),
      {path});
}
std::string kText_SourceRefused(const std::string& source) {
  return Localization::FillPlaceholders(
      text("kText_SourceRefused",
           "The source \"%1\" of chosen files cannot be handed to the copy tool: its path holds a "
           "line break or "
           "another control character, or is too long. Nothing was copied."),
      {source});
}
// Both amounts arrive as finished strings, so the caller chooses how the byte counts are written.
std::string kText_NotEnoughSpace(const std::string& needed, const std::string& available) {
  return Localization::FillPlaceholders(
      text("kText_NotEnoughSpace",
           "The chosen files need %1; the volume has %2 free. Nothing was copied."),
      {needed, available});
}
std::string kText_FolderNotCreated(const std::string& path, const std::string& reason) {
  return Localization::FillPlaceholders(
      text("kText_FolderNotCreated",
           "The folder \"%1\" could not be created: %2. Nothing was copied."),
      {path, reason});
}
// A whole sentence, unlike kText_DeviceGone below, which is a lowercase reason that is meant to
// sit inside another sentence.
std::string kText_Stopped() { return text("kText_Stopped", "The salvage was stopped."); }
std::string kText_DeviceRemoved() {
  return text("kText_DeviceRemoved",
              "The device the files were copied from was removed, so the rest could not be "
              "copied. Connect it again to copy them.");
}
std::string kText_DeviceGone() { return text("kText_DeviceGone", "the device was removed"); }
std::string kText_ToolEndedEarly() {
  return text("kText_ToolEndedEarly",
              "The copy tool ended before the salvage was finished: it may have crashed, been "
              "ended, or be missing.");
}
// No full stop is added after %1, so `why` supplies its own ending.
std::string kText_ToolNotRun(const std::string& why) {
  return Localization::FillPlaceholders(text("kText_ToolNotRun", "The copy tool was not run: %1"),
                                        {why});
}
std::string kText_AnswerNotSent() {
  return text("kText_AnswerNotSent",
              "An answer for the copy tool was not sent: it held a line break or another control "
              "character, or was too long. The salvage was ended.");
}
std::string kText_RenamerNotStarted() {
  return text("kText_RenamerNotStarted",
              "The renaming application could not be started; the folder is opened instead.");
}

// The plural form follows `chosen`, not `copied`: copied 0 and chosen 1 gives "0 of 1 file was
// copied.", and copied 1 and chosen 2 gives "1 of 2 files were copied...". An empty `folder` uses
// its own key and wording, so no empty quotes appear.
std::string kText_CopiedOf(int64_t copied, int64_t chosen, const std::string& folder) {
  if (folder.empty())
    return Localization::FillPlaceholders(
        Localization::GetLocalizedPlural("ExploreSalvageTexts.kText_CopiedOfNowhere", chosen,
                                         {.other = "%1 of %2 files were copied.",
                                          .one = "%1 of %2 file was copied."}),
        {std::to_string(copied), std::to_string(chosen)});
  // Here `folder` fills %3, after the two counts.
  return Localization::FillPlaceholders(
      Localization::GetLocalizedPlural("ExploreSalvageTexts.kText_CopiedOf", chosen,
                                       {.other = "%1 of %2 files were copied into \"%3\".",
                                        .one = "%1 of %2 file was copied into \"%3\"."}),
      {std::to_string(copied), std::to_string(chosen), folder});
}
std::string kText_FailedHeading() {
  return text("kText_FailedHeading", "These files could not be copied:");
}
// Only "%1 file at byte %2" is localised; the " (", "): " and ": " joins are fixed. Example:
// "a.jpg", "JPEG", 4096 and reason r give "a.jpg (JPEG file at byte 4096): r". With an empty
// outputName the result is "JPEG file at byte 4096: r".
std::string kText_FailedFile(const std::string& outputName, const std::string& type, uint64_t start,
                             const std::string& reason) {
  const std::string file = Localization::FillPlaceholders(
      text("kText_FailedFileAt", "%1 file at byte %2"), {type, std::to_string(start)});
  return outputName.empty() ? file + ": " + reason : outputName + " (" + file + "): " + reason;
}
// `more` is written as a plain decimal number.
std::string kText_MoreFailed(int64_t more) {
  return Localization::FillPlaceholders(text("kText_MoreFailed", "... and %1 more."),
                                        {std::to_string(more)});
}

// Both counts go through the program's byte-count formatter, so they read like the sizes shown
// elsewhere, not as exact byte numbers.
std::string kText_KeptCut(uint64_t written, uint64_t length) {
  return Localization::FillPlaceholders(
      text("kText_KeptCut", "kept cut short: %1 of %2"),
      {gVarnholtGlobals1::Str_FormatByteCount(static_cast<double>(written)),
       gVarnholtGlobals1::Str_FormatByteCount(static_cast<double>(length))});
}

std::string kText_SourceNotOpened(const std::string& source) {
  return Localization::FillPlaceholders(
      text("kText_SourceNotOpened", "the source \"%1\" could not be opened"), {source});
}
std::string kText_SourceNotPrepared(const std::string& source) {
  return Localization::FillPlaceholders(
      text("kText_SourceNotPrepared", "the copy tool could not prepare to read the source \"%1\""),
      {source});
}
std::string kText_OutputNotCreated() {
  return text("kText_OutputNotCreated", "the output file could not be created");
}
// The offset is written as exact decimal bytes, as the start is in kText_FailedFile, not formatted
// as a size.
std::string kText_ReadFailed(uint64_t offset) {
  return Localization::FillPlaceholders(
      text("kText_ReadFailed", "the source could not be read at byte %1"),
      {std::to_string(offset)});
}
std::string kText_WriteFailed() {
  return text("kText_WriteFailed", "the output file could not be written");
}
std::string kText_OutputDiskFull() {
  return text("kText_OutputDiskFull", "the output disk is full");
}
// These last reasons are lowercase fragments without a full stop, which suits the `reason` slot of
// kText_FailedFile.
std::string kText_NotCopied() {
  return text("kText_NotCopied", "not copied before the salvage ended");
}
std::string kText_CutShort() {
  return text("kText_CutShort", "the salvage ended while it was being copied");
}
std::string kText_RangeNotTaken() {
  return text("kText_RangeNotTaken", "the copy tool could not take its start and length");
}
std::string kText_NothingRead() {
  return text("kText_NothingRead", "nothing of it could be read from the source");
}

}  // namespace ExploreSalvageTexts
