// The previewer's one instance per hand-over folder. The first launch
// listens on the socket "Lumbrey.socket" in the folder (private, so only
// the user's own processes reach it); a later launch finds it there, says
// "show" and ends (the program says it there itself when it can,
// handover::NudgePreviewer), and the running one reads "path.txt" again and
// shows the new file in its window. Launched ahead of time, with no "path.txt", the
// instance shows no window until it is handed a file, and it ends with the
// program (its folder goes, or its process) while no window is open.
#pragma once

#include <QLocalServer>
#include <QObject>

#include <filesystem>
#include <optional>

#include "ViewerWindow.h"

namespace lumbrey {

class ViewerInstance : public QObject {
  Q_OBJECT

 public:
  // `owner`: the program that launched this one, whose end ends it too.
  explicit ViewerInstance(std::filesystem::path folder, std::optional<int> owner = {});

  // False when another instance already serves the folder and has been told
  // to show the hand-over; true when this one serves it from now on.
  bool Start();

  ViewerWindow& Window() { return window_; }

  // Reads "path.txt" and shows its file; nothing when there is none.
  void ShowHandOver();

 private:
  std::filesystem::path folder_;
  std::optional<int> owner_;
  QString socketPath_;
  QLocalServer server_;
  ViewerWindow window_;
};

}  // namespace lumbrey
