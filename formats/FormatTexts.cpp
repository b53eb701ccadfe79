/*
 * Each function returns one message of the format catalogue. It looks up its text under
 * "FormatTexts." and its own name, with the English text as the fallback. It then fills "%1", "%2"
 * from its arguments in order. Functions that only give a reason return a lower-case clause; the
 * callers set it into a sentence such as kText_CustomFormatsNotSaved or kText_FormatListNotRead.
 */
#include "formats/FormatTexts.h"

#include "base/LocalizedString.h"

namespace FormatTexts {

namespace {

// The one path every text takes: the key is "FormatTexts." and `name`, so renaming a function
// without its `name` string leaves the translations under the old key. `values` replace the
// placeholders in order; the default empty list suits texts without any.
std::string text(const char* name, const char* english,
                 std::initializer_list<std::string_view> values = {}) {
  return Localization::FillPlaceholders(
      Localization::GetLocalizedString(std::string("FormatTexts.") + name, english), values);
}

}  // namespace

// `problem` is one of the reason clauses below, such as kText_FileTooLarge, and fills the sentence
// after the colon.
std::string kText_CustomFormatsUnreadable(const std::string& path, const std::string& problem) {
  return text("kText_CustomFormatsUnreadable",
              "The custom file formats in \"%1\" cannot be read: %2. The file is left as it is, "
              "and changes to the custom formats cannot be saved until it can be read again or "
              "is removed.",
              {path, problem});
}
// `reason` is placed before the closing sentence, so a reason clause should not end in a full
// stop.
std::string kText_CustomFormatsNotSaved(const std::string& reason) {
  return text("kText_CustomFormatsNotSaved",
              "The custom file formats could not be saved: %1. The formats saved before are kept.",
              {reason});
}
// A reason clause for the two file messages above, used when no data folder can be found.
std::string kText_NoDataFolder() {
  return text("kText_NoDataFolder", "no folder for them was found (HOME is not set)");
}
std::string kText_FileTooLarge(const std::string& limit) {
  return text("kText_FileTooLarge", "it is larger than %1", {limit});
}
std::string kText_FileDoesNotDecode() {
  return text("kText_FileDoesNotDecode", "it does not decode as a custom-format file");
}
// `most` is written as plain digits by std::to_string, with no grouping.
std::string kText_TooManyCustomFormats(size_t most) {
  return text("kText_TooManyCustomFormats", "more than %1 custom formats", {std::to_string(most)});
}
std::string kText_CustomFormatsTooLarge(const std::string& limit) {
  return text("kText_CustomFormatsTooLarge", "the custom formats take more than %1", {limit});
}
std::string kText_CustomFormatsNotEncrypted() {
  return text("kText_CustomFormatsNotEncrypted", "the custom formats could not be encrypted");
}
// Fills `path` in quotes, as kText_FileChangedSinceRead does.
std::string kText_ListsNotRead(const std::string& path) {
  return text("kText_ListsNotRead",
              "the formats to save were not read from \"%1\" first, so saving them would lose "
              "the formats it holds",
              {path});
}
std::string kText_FileChangedSinceRead(const std::string& path) {
  return text("kText_FileChangedSinceRead",
              "\"%1\" was changed by another program since it was read; open the format manager "
              "again to see what it holds now",
              {path});
}
std::string kText_LearnerNotStarted() {
  return text("kText_LearnerNotStarted",
              "The learner Halvick could not be started. No file format was added.");
}

// `why` is one of the four reason clauses that follow, sometimes with the tool's last message
// added after a colon.
std::string kText_FormatListNotRead(const std::string& why) {
  return text("kText_FormatListNotRead",
              "The list of supported file formats could not be read: %1.", {why});
}
std::string kText_ScannerEndedBeforeListing(const std::string& status) {
  return text("kText_ScannerEndedBeforeListing",
              "the scanner ended before it had listed them (exit status %1)", {status});
}
// `seconds` is whole seconds: the caller divides its millisecond limit by 1000, so a limit of 2500
// ms reads as 2.
std::string kText_ScannerListedTooSlowly(int seconds) {
  return text("kText_ScannerListedTooSlowly", "the scanner did not list them within %1 seconds",
              {std::to_string(seconds)});
}
std::string kText_AdminShellEndedBeforeScanner() {
  return text("kText_AdminShellEndedBeforeScanner",
              "the administrator shell ended before the scanner could start (no administrator "
              "password was given, or it was refused)");
}
std::string kText_AdminShellEnded() {
  return text("kText_AdminShellEnded", "the administrator shell ended");
}

std::string kText_LearnedSizeLimit(const std::string& limit) {
  // one line: it stands under the examples' count
  return text("kText_LearnedSizeLimit", "Its files end at %1 at most.", {limit});
}
// `path` and `limit` fill the two placeholders in that order.
std::string kText_ExampleTooLarge(const std::string& path, const std::string& limit) {
  return text("kText_ExampleTooLarge", "example left out: %1 is larger than %2", {path, limit});
}
std::string kText_NoCommonPattern() {
  return text("kText_NoCommonPattern", "no pattern common to the examples was found");
}
std::string kText_OnlyEndIdentifiers() {
  return text("kText_OnlyEndIdentifiers",
              "only end identifiers were found, which cannot find a file on their own");
}
std::string kText_TooManyIdentifiers() {
  return text("kText_TooManyIdentifiers",
              "the learner reported more identifiers than the scanner takes");
}
std::string kText_UnusableStartIdentifier() {
  return text("kText_UnusableStartIdentifier",
              "the learner reported a start identifier the scanner cannot use");
}
std::string kText_UnusableEndIdentifier() {
  return text("kText_UnusableEndIdentifier",
              "the learner reported an end identifier the scanner cannot use");
}
// Wraps one of the learner reasons above in its own sentence, closed with a full stop.
std::string kText_LearnFailureWhy(const std::string& why) {
  return text("kText_LearnFailureWhy", "Why: %1.", {why});
}
// Filled as "Examples used: 8 of 10." for used 8 and given 10.
std::string kText_ExamplesUsed(int used, int given) {
  return text("kText_ExamplesUsed", "Examples used: %1 of %2.",
              {std::to_string(used), std::to_string(given)});
}
std::string kText_ExamplesUsedUnknown() {
  return text("kText_ExamplesUsedUnknown", "The learner did not say how many examples it used.");
}
// `count` is written as plain digits inside the parentheses.
std::string kText_MoreExamplesLeftOut(size_t count) {
  return text("kText_MoreExamplesLeftOut", "(%1 more examples were left out)",
              {std::to_string(count)});
}

}  // namespace FormatTexts
