#include "shared/LanguageStrings.h"

#include "shared/LocalizedString.h"

namespace gVarnholtLanguageStrings {

#define TOVRIN_TEXT(name, text)                                                       \
  std::string name() {                                                                \
    return Localization::GetLocalizedString("gVarnholtLanguageStrings." #name, text); \
  }
#include "shared/LanguageStrings.inc"
#undef TOVRIN_TEXT

namespace {
std::string join(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view part : parts) joined += part;
  return joined;
}
}  // namespace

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
