// The localised-string lookup behind every text constant: the text stored for
// a key in the user's language, or the English default when there is none.
// No translations ship with the program; a translation table is installed
// through SetTranslationTable and consulted anew on every lookup.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace Localization {

// Returns the translated text for a key, or nothing when the key has none.
using TranslationTable = std::function<std::optional<std::string>(std::string_view key)>;

// Replaces the table; an empty function removes it (every key then gives its default).
void SetTranslationTable(TranslationTable table);

std::string GetLocalizedString(std::string_view key, std::string_view defaultText);

// The English forms of a text that names a count: `other` for most counts,
// `one` for 1, and `none` for 0 where the text reads better so ("No more
// files needed"); an empty `none` leaves 0 to `other`.
struct PluralForms {
  std::string_view other;
  std::string_view one;
  std::string_view none = {};
};

// The text for `count` in the form its number takes: the `other` form under
// `key` itself, the `one` form under key + ".one", the `none` form under
// key + ".none". The count is not filled in: the text's own placeholder
// stays for the caller.
std::string GetLocalizedPlural(std::string_view key, int64_t count, const PluralForms& english);

// The text with its first "%1" replaced by the first value, its first "%2"
// by the second, and so on (up to "%9"); a marker the text lacks is skipped.
std::string FillPlaceholders(std::string text, std::initializer_list<std::string_view> values);

}  // namespace Localization
