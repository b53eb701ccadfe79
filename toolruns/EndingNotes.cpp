/*
 * Builds the ending notes' texts: every lookup goes through text(), which prefixes the key with
 * "RunEndingTexts." and supplies the English fallback. PartialFilesNote turns each partial file
 * into its name with byte counts, then folds the names into one list that is cut after ten
 * entries.
 */
#include "toolruns/EndingNotes.h"

#include <algorithm>

#include "base/Text.h"
#include "base/LocalizedString.h"
#include "shared/StringHelpers.h"

namespace toolruns {

namespace {

// Names beyond this count fold into one "and N more" entry; with 13 names, 10 are shown and the
// entry reads "and 3 more".
constexpr size_t kNamesShown = 10;

std::string text(const char* name, const char* english) {
  return Localization::GetLocalizedString(std::string("RunEndingTexts.") + name, english);
}

}  // namespace

std::string NameList(const std::vector<std::string>& names) {
  // The min keeps the end iterator inside a list shorter than ten names.
  std::vector<std::string> shown(names.begin(),
                                 names.begin() + std::min(names.size(), kNamesShown));
  if (names.size() > kNamesShown)
    shown.push_back(Localization::FillPlaceholders(
        text("kText_AndMore", "and %1 more"), {std::to_string(names.size() - kNamesShown)}));
  return tovrin::Join(shown, ", ");
}

std::string PartialFileName(const OutputFileNote& file) {
  return Localization::FillPlaceholders(
      text("kText_PartialFile", "%1 (%2 of %3 unreadable)"),
      {file.path, gVarnholtGlobals1::Str_FormatByteCount(static_cast<double>(file.unreadable)),
       gVarnholtGlobals1::Str_FormatByteCount(static_cast<double>(file.bytes))});
}

std::string PartialFilesNote(const std::vector<OutputFileNote>& files) {
  // No partial file gives an empty note rather than a sentence with no names in it.
  if (files.empty()) return {};
  std::vector<std::string> names;
  for (const OutputFileNote& file : files) names.push_back(PartialFileName(file));
  const auto count = static_cast<int64_t>(files.size());
  // The count picks the singular or plural wording; %1 is filled with the count and %2 with the
  // joined, possibly shortened, list of names.
  return Localization::FillPlaceholders(
      Localization::GetLocalizedPlural(
          "RunEndingTexts.kText_PartialFiles", count,
          {.other = "%1 files are partial, with blocks that could not be read written as zeros: "
                    "%2.",
           .one = "%1 file is partial, with blocks that could not be read written as zeros: "
                  "%2."}),
      {std::to_string(count), NameList(names)});
}

}  // namespace toolruns
