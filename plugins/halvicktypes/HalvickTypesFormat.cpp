/*
 * Applies the custom formats' rules: a name is cut and rewritten byte by byte, while an extension
 * is only checked.
 */
#include "plugins/halvicktypes/HalvickTypesFormat.h"

#include <algorithm>
#include <cctype>

namespace halvicktypes {

std::string SafeFormatName(std::string_view name) {
  std::string safe(name.substr(0, kMaxNameLength));
  for (char& character : safe) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte < 32 || byte >= 127)
      character = '.';
    else if (character == '/' || character == ',')
      character = '-';
  }
  // Checked after cutting and rewriting, so the test applies to the final name; ".." becomes "--".
  if (safe == "." || safe == "..") safe.assign(safe.size(), '-');
  return safe;
}

bool UsableExtension(std::string_view extension) {
  return !extension.empty() && extension.size() <= kMaxExtensionLength &&
         std::all_of(extension.begin(), extension.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

}  // namespace halvicktypes
