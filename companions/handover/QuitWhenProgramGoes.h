// A companion that the program starts ahead of time shows no window until it
// is handed work, and ends with the program that started it, its window
// shown or not, so that nothing of the program is left running once it has
// gone: when the program quits it removes its hand-over folder; when it is
// ended otherwise (a signal, a crash) its process is gone.
#pragma once

#include <filesystem>
#include <optional>

class QWidget;

namespace handover {

// Closes `window` and ends the application (QApplication::quit) once
// `folder` is no longer our private folder or the process `owner` (when
// given) has ended.
void QuitWhenProgramGoes(const std::filesystem::path& folder, std::optional<int> owner,
                         QWidget& window);

}  // namespace handover
