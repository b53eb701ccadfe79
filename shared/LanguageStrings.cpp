/*
 * Defines one function per text listed in LanguageStrings.inc; each looks up
 * "gVarnholtLanguageStrings." plus its name in the translation table and falls back to its English
 * default. The same list is expanded a second time into string_view constants, so the three count
 * texts can use those defaults as their "other" plural form. A count text first picks the form for
 * the count and then writes the number over the placeholder. The concatenate overloads share one
 * joining loop.
 */
#include "shared/LanguageStrings.h"

#include "base/Text.h"
#include "base/LocalizedString.h"

namespace gVarnholtLanguageStrings {

#define TOVRIN_TEXT(name, text)                                                       \
  std::string name() {                                                                \
    return Localization::GetLocalizedString("gVarnholtLanguageStrings." #name, text); \
  }
#include "shared/LanguageStrings.inc"
#undef TOVRIN_TEXT

namespace {

namespace english {
// This expansion makes compile-time constants rather than functions, so these defaults are never
// translated themselves; they only feed the plural forms below.
#define TOVRIN_TEXT(name, text) constexpr std::string_view name = text;
#include "shared/LanguageStrings.inc"
#undef TOVRIN_TEXT
}  // namespace english

// A text of this module for a count: its form for that number, the number
// in place of the placeholder.
std::string countText(std::string_view name, int64_t count, const Localization::PluralForms& forms,
                      std::string_view placeholder) {
  // The form is chosen before the number is written in, so a count of 1 selects "88 more file
  // needed" and this gives "1 more file needed".
  return tovrin::ReplaceAll(Localization::GetLocalizedPlural(
                            "gVarnholtLanguageStrings." + std::string(name), count, forms),
                        placeholder, std::to_string(count));
}

std::string join(std::initializer_list<std::string_view> parts) {
  std::string joined;
  // Appends each part in order; with no parts the result is empty.
  for (std::string_view part : parts) joined += part;
  return joined;
}
}  // namespace

std::string kCaption_PreparingToProcess88Items(int64_t count) {
  return countText("kCaption_PreparingToProcess88Items", count,
                   {.other = english::kCaption_PreparingToProcess88Items,
                    .one = "Preparing to process 88 item."},
                   "88");
}

// The none text holds no "88", so when that form is chosen the number does not appear.
std::string kText_88MoreFilesNeeded(int64_t count) {
  return countText("kText_88MoreFilesNeeded", count,
                   {.other = english::kText_88MoreFilesNeeded,
                    .one = "88 more file needed",
                    .none = "No more files needed"},
                   "88");
}

std::string kText_AndXXXOthers(int64_t count) {
  return countText("kText_AndXXXOthers", count,
                   {.other = english::kText_AndXXXOthers, .one = "- And XXX Other"}, "XXX");
}

std::string concatenate(std::string_view a, std::string_view b) { return join({a, b}); }
std::string concatenate(std::string_view a, std::string_view b, std::string_view c) {
  return join({a, b, c});
}
std::string concatenate(std::string_view a, std::string_view b, std::string_view c,
                        std::string_view d) {
  return join({a, b, c, d});
}
std::string concatenate(std::string_view a, std::string_view b, std::string_view c,
                        std::string_view d, std::string_view e) {
  return join({a, b, c, d, e});
}

}  // namespace gVarnholtLanguageStrings
