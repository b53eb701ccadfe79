/*
 * Holds one process-wide translation table, replaced whole by SetTranslationTable, and looks keys
 * up in it; with no table installed or no entry for a key, the given default text is returned.
 */
#include "shared/LocalizedString.h"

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

}  // namespace Localization
