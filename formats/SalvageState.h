// PellmarFunctions: the scan settings that every scanning window shares for
// the whole run. None of them is saved; the custom formats persist through
// their file (CustomTypesFile.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace PellmarFunctions {

// The category filter: five characters "1"/"0" for all file types, pod,
// camera, office and movie. Empty until the first work window sets "11111".
inline std::string gPrefs_SalvageFilter;
inline constexpr std::string_view kAllCategories = "11111";

// The names of the formats enabled for the next scan (the format manager's
// Save rebuilds them); empty admits every type.
inline std::vector<std::string> salvageformats;

// The custom formats, index-parallel: entry i is (name i, definition i). A
// definition is its lines, each ended by CR, with no empty line.
inline std::vector<std::string> Salvage_CustomTypesName;
inline std::vector<std::string> Salvage_CustomTypesData;

// The filter that a category picker's cell sets: cell 0 "11111", cell c
// (1 to 4) "1" at position c + 1 and "0" elsewhere.
std::string SalvageFilterForCell(int cell);

// The explore window's type test: whether a found file of this type is taken,
// i.e. salvageformats is empty or names the type (letter case aside).
bool Salvage_FormatEnabled(std::string_view type);

}  // namespace PellmarFunctions
