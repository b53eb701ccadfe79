// PellmarFunctions: what the salvage support module does with the temporary
// folder it shares with the previewer and the renamer. Preview files (names
// beginning "789012347891") and the hand-over file "path.txt" live there.
#pragma once

#include <string_view>

namespace PellmarFunctions {

inline constexpr std::string_view kPreviewFilePrefix = "789012347891";
inline constexpr std::string_view kHandOverFileName = "path.txt";

// Removes every preview file and the hand-over file from the temporary
// folder. Nothing happens without a temporary folder; a removal that fails
// (nothing to remove, no right to) is ignored.
void Salvage_RemovePreview();

}  // namespace PellmarFunctions
