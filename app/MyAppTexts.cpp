/*
 * Builds the help-not-opened message: the text looked up under its key, with English as the
 * fallback and %1 replaced by the page's path.
 */
#include "app/MyAppTexts.h"

#include "base/LocalizedString.h"

namespace MyAppTexts {

std::string kText_HelpNotOpened(const std::string& page) {
  return Localization::FillPlaceholders(
      Localization::GetLocalizedString(
          "MyApp.kText_HelpNotOpened",
          "The help could not be shown: no web browser is set on this computer. The help is "
          "the page \"%1\"; open it in a web browser."),
      {page});
}

}  // namespace MyAppTexts
