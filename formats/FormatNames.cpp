/*
 * Builds the scanner's format-list option line, cleans a name typed for a custom format, makes a
 * stored name unique, and reads a definition's extension. The functions share no state;
 * UniqueFormatName leans on the caller's `taken` predicate and on halvicktypes' name rule.
 */
#include "formats/FormatNames.h"

#include "plugins/halvicktypes/HalvickTypesFormat.h"
#include "base/Text.h"
#include "shared/LanguageStrings.h"
#include "shared/StringHelpers.h"

namespace PellmarFunctions {

// No separator is added before "MennickTypes//": filter "abc" and folder "/t/" give "-x abc -e
// disk -a /t/MennickTypes// -z".
std::string FormatListOptionLine(std::string_view filter, std::string_view toolFolder) {
  return "-x " + std::string(filter) + " -e disk -a " + std::string(toolFolder) +
         "MennickTypes// -z";
}

std::string CleanTypedFormatName(std::string_view typed, std::string_view previous) {
  std::string name = gVarnholtGlobals1::Str_Asciify(typed);
  while (name.find("..") != std::string::npos) name = tovrin::ReplaceAllB(name, "..", ".");
  if (name == ".") name = gVarnholtLanguageStrings::kCaption_Unknown();
  // Checked after the lone-dot case, so only an empty result falls back to `previous`.
  if (name.empty()) name = previous;
  return name;
}

std::string UniqueFormatName(std::string_view name,
                             const std::function<bool(std::string_view)>& taken) {
  const std::string base = halvicktypes::SafeFormatName(
      name.empty() ? std::string_view(gVarnholtLanguageStrings::kCaption_Unknown()) : name);
  if (!taken(base)) return base;
  for (int number = 1;; ++number) {
    const std::string suffix = " " + std::to_string(number);
    // The base is cut to leave room for the suffix; numbers count up until `taken` returns false.
    const std::string candidate =
        halvicktypes::SafeFormatName(base.substr(0, halvicktypes::kMaxNameLength - suffix.size())) +
        suffix;
    if (!taken(candidate)) return candidate;
  }
}

std::string DefinitionExtension(std::string_view definition) {
  size_t lineStart = 0;
  while (lineStart < definition.size()) {
    // find gives npos on the last line, which has no "\r"; min clamps that to the end.
    const size_t lineEnd = std::min(definition.find('\r', lineStart), definition.size());
    const std::string_view line = definition.substr(lineStart, lineEnd - lineStart);
    // The prefix is matched without letter case and the value is not trimmed: "EXT: jpg" gives "
    // jpg".
    if (line.size() >= 4 && tovrin::eqNoCase(line.substr(0, 4), "ext:"))
      return std::string(line.substr(4));
    lineStart = lineEnd + 1;
  }
  return {};
}

}  // namespace PellmarFunctions
