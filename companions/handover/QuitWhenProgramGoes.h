// A companion that the program starts ahead of time shows no window until it
// is handed work. When the program quits it removes its hand-over folder; a
// companion that shows no window then ends too, so that nothing of the
// program is left running unseen. One with a window open stays until the
// user closes it.
#pragma once

#include <filesystem>

class QWidget;

namespace handover {

// Ends the application (QApplication::quit) once `folder` is no longer our
// private folder while `window` is hidden.
void QuitWhenFolderGoes(const std::filesystem::path& folder, QWidget& window);

}  // namespace handover
