/*
 * Builds the preferences file's messages for the user: each is looked up by its localisation key,
 * and those that name a file get the path and the reason put into their placeholders.
 */
#include "shared/PreferencesTexts.h"

#include "base/LocalizedString.h"

namespace PreferencesTexts {

namespace {

// The key is "PreferencesTexts." plus the function's name, so kText_NotSaved is looked up as
// "PreferencesTexts.kText_NotSaved", and the English wording is passed along with it.
std::string text(const char* name, const char* english) {
  return Localization::GetLocalizedString(std::string("PreferencesTexts.") + name, english);
}

}  // namespace

std::string kText_NotRead(const std::string& path, const std::string& reason) {
  return Localization::FillPlaceholders(
      text("kText_NotRead",
           "The preferences file \"%1\" could not be read: %2. The program goes on with its "
           "default settings."),
      {path, reason});
}
std::string kText_NoConfigFolder() {
  return text("kText_NoConfigFolder",
              "The preferences could not be saved: no configuration folder was found (HOME is "
              "not set).");
}
std::string kText_NotSaved(const std::string& path, const std::string& reason) {
  return Localization::FillPlaceholders(
      text("kText_NotSaved", "The preferences file \"%1\" could not be saved: %2."),
      {path, reason});
}

}  // namespace PreferencesTexts
