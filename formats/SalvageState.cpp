/*
 * Builds the category filter that a picker cell sets, and tests a found type against the shared
 * list of enabled format names.
 */
#include "formats/SalvageState.h"

#include <algorithm>

#include "base/Text.h"

namespace PellmarFunctions {

std::string SalvageFilterForCell(int cell) {
  if (cell <= 0 || cell >= static_cast<int>(kAllCategories.size()))
    return std::string(kAllCategories);
  // Cell 2 gives "00100": every character '0', then '1' at index cell; cell 0 or a cell out of
  // range gives "11111".
  std::string filter(kAllCategories.size(), '0');
  filter[static_cast<size_t>(cell)] = '1';
  return filter;
}

bool Salvage_FormatEnabled(std::string_view type) {
  return salvageformats.empty() ||
         std::any_of(salvageformats.begin(), salvageformats.end(),
                     [type](const std::string& name) { return tovrin::eqNoCase(name, type); });
}

}  // namespace PellmarFunctions
