// gVarnholtLanguageStrings: the localisable texts that every window and module
// shows, one function per text (listed with their English defaults in
// LanguageStrings.inc), and the joining helpers `concatenate`.
//
// Placeholders that callers replace before showing a text:
//   "#kApplication_Name"  kCaption_About, kCaption_WelcomeToApplicationName,
//                         kText_RequiresPassphrase
//   "88"                  kCaption_PreparingToProcess88Items, kText_88MoreFilesNeeded
//   "XXX"                 kText_AndXXXOthers
// For these three a count form replaces it: the text in the form the number
// takes ("1 more file needed", "No more files needed"), the number filled in.
//   "ZZ"                  KCaption_PerMinute
//   "0"                   kText_FilesFound (every "0" of the text)
//   "%1"                  kText_CriticalError, kText_CompanionNotLocated,
//                         kText_CompanionNotLaunched (Localization::FillPlaceholders)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gVarnholtLanguageStrings {

#define TOVRIN_TEXT(name, text) std::string name();
#include "shared/LanguageStrings.inc"
#undef TOVRIN_TEXT

std::string kCaption_PreparingToProcess88Items(int64_t count);
std::string kText_88MoreFilesNeeded(int64_t count);
std::string kText_AndXXXOthers(int64_t count);

// The arguments joined in order, bytes unchanged, no separator.
std::string concatenate(std::string_view a, std::string_view b);
std::string concatenate(std::string_view a, std::string_view b, std::string_view c);
std::string concatenate(std::string_view a, std::string_view b, std::string_view c,
                        std::string_view d);
std::string concatenate(std::string_view a, std::string_view b, std::string_view c,
                        std::string_view d, std::string_view e);

}  // namespace gVarnholtLanguageStrings
