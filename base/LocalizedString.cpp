/*
 * One process-wide table, empty until SetTranslationTable, answers every lookup; a missing table
 * or key yields the English text.
 */
#include "base/LocalizedString.h"

#include <utility>

namespace Localization {

namespace {
TranslationTable& installedTable() {
  static TranslationTable table;
  return table;
}
}  // namespace

void SetTranslationTable(TranslationTable table) { installedTable() = std::move(table); }

std::string GetLocalizedString(std::string_view key, std::string_view defaultText) {
  if (const TranslationTable& table = installedTable()) {
    if (std::optional<std::string> translated = table(key)) return *std::move(translated);
  }
  return std::string(defaultText);
}

std::string GetLocalizedPlural(std::string_view key, int64_t count, const PluralForms& english) {
  if (count == 1) return GetLocalizedString(std::string(key) + ".one", english.one);
  // The ".none" form is asked for only when an English one exists; otherwise 0 takes the plain
  // key, like 2.
  if (count == 0 && !english.none.empty())
    return GetLocalizedString(std::string(key) + ".none", english.none);
  return GetLocalizedString(key, english.other);
}

std::string FillPlaceholders(std::string text, std::initializer_list<std::string_view> values) {
  char marker[] = "%1";
  for (const std::string_view value : values) {
    if (const size_t at = text.find(marker); at != std::string::npos) text.replace(at, 2, value);
    // Values beyond nine are ignored, and each marker is replaced once, at its first occurrence.
    if (++marker[1] > '9') break;
  }
  return text;
}

}  // namespace Localization
