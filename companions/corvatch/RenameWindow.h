// Corvatch's one window: the folder, a progress bar (files done of total),
// the current file and Stop; at the end the summary. The renaming runs on a
// worker thread; Stop and closing the window stop it before the next file,
// and closing waits for the file in hand, so the window never leaves a
// worker behind.
#pragma once

#include "Renamer.h"

#include <QWidget>

#include <atomic>
#include <functional>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;

namespace corvatch {

// What renames a folder: RenameFolder, or in tests one that pauses at a file.
using RenameRun = std::function<RenameOutcome(const std::string& folder,
                                              const std::atomic<bool>& stop,
                                              const RenameProgress& progress)>;

class RenameWindow : public QWidget {
  Q_OBJECT
 public:
  explicit RenameWindow(RenameRun run = RenameFolder);
  ~RenameWindow() override;

  // Starts renaming `folder`; a folder handed over during a run waits for it.
  void Rename(const std::string& folder);
  // Shows a reason why there is nothing to rename.
  void ShowProblem(const QString& text);
  bool running() const { return worker_.joinable(); }
  // Asks the run to stop before its next file.
  void Stop();

 signals:
  void progressShown(qulonglong done, qulonglong total);
  void finished();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void showProgress(size_t done, size_t total, const QString& current);
  void showOutcome(const RenameOutcome& outcome);
  void endWorker();

  QLabel* folder_;
  QProgressBar* progress_;
  QLabel* current_;
  QPushButton* button_;
  const RenameRun run_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::string waiting_;
};

}  // namespace corvatch
