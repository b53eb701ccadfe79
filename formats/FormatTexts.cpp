#include "formats/FormatTexts.h"

#include "shared/LocalizedString.h"

namespace FormatTexts {

namespace {

std::string text(const char* name, const char* english,
                 std::initializer_list<std::string_view> values = {}) {
  return Localization::FillPlaceholders(
      Localization::GetLocalizedString(std::string("FormatTexts.") + name, english), values);
}

}  // namespace

std::string kText_CustomFormatsUnreadable(const std::string& path, const std::string& problem) {
  return text("kText_CustomFormatsUnreadable",
              "The custom file formats in \"%1\" cannot be read: %2. The file is left as it is, "
              "and changes to the custom formats cannot be saved until it can be read again or "
              "is removed.",
              {path, problem});
}
std::string kText_CustomFormatsNotSaved(const std::string& reason) {
  return text("kText_CustomFormatsNotSaved",
              "The custom file formats could not be saved: %1. The formats saved before are kept.",
              {reason});
}
std::string kText_NoDataFolder() {
  return text("kText_NoDataFolder", "no folder for them was found (HOME is not set)");
}
std::string kText_FileTooLarge() { return text("kText_FileTooLarge", "it is larger than 1 MiB"); }
std::string kText_FileDoesNotDecode() {
  return text("kText_FileDoesNotDecode", "it does not decode as a custom-format file");
}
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

}  // namespace FormatTexts
