/*
 * Runs one rename at a time on a worker thread and shows it. Rename starts the thread, which calls
 * run_ with the shared stop_ flag and posts each progress report and the final outcome back to the
 * window's thread as queued calls. running() stays true until showOutcome, closeEvent or the
 * destructor joins the thread, so a folder handed over meanwhile is kept in waiting_ and started
 * from showOutcome. The folder is stored as a property of folder_, so the summary can still name
 * it after the label has been rewritten.
 */
#include "RenameWindow.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvatch {

RenameWindow::RenameWindow(RenameRun run)
    : folder_(new QLabel),
      progress_(new QProgressBar),
      current_(new QLabel),
      button_(new QPushButton("Stop")),
      run_(std::move(run)) {
  setWindowTitle("Corvatch");
  setMinimumWidth(520);
  folder_->setWordWrap(true);
  current_->setWordWrap(true);
  current_->setTextFormat(Qt::PlainText);
  folder_->setTextFormat(Qt::PlainText);
  progress_->setFormat("%v of %m files");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(folder_);
  layout->addWidget(progress_);
  layout->addWidget(current_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(button_);
  layout->addLayout(buttons);
  // One button serves both states: Stop while the worker thread is joinable, Close once it has
  // been joined.
  connect(button_, &QPushButton::clicked, this, [this] {
    if (running())
      Stop();
    else
      close();
  });
}

// Setting stop_ before the join makes the run end after the file in hand, so the thread, which
// captures this, is finished before the members go.
RenameWindow::~RenameWindow() {
  stop_ = true;
  endWorker();
}

void RenameWindow::Rename(const std::string& folder) {
  if (running()) {
    waiting_ = folder;
    return;
  }
  endWorker();
  stop_ = false;
  folder_->setProperty("folder", QString::fromStdString(folder));
  folder_->setText("Renaming the recovered files in \"" + QString::fromStdString(folder) +
                   "\" from their content.");
  // A range of 0 to 0 shows a busy bar until the first progress report brings the total.
  progress_->setRange(0, 0);
  current_->setText("Looking for files\u2026");
  button_->setText("Stop");
  button_->setEnabled(true);
  show();
  raise();
  activateWindow();
  // The worker never touches a widget: each report and the outcome are queued onto the window's
  // thread, so the labels and bar change only there.
  worker_ = std::thread([this, folder] {
    const RenameOutcome outcome =
        run_(folder, stop_, [this](size_t done, size_t total, const std::string& current) {
          const QString name = QString::fromStdString(current);
          QMetaObject::invokeMethod(
              this, [this, done, total, name] { showProgress(done, total, name); },
              Qt::QueuedConnection);
        });
    QMetaObject::invokeMethod(
        this, [this, outcome] { showOutcome(outcome); }, Qt::QueuedConnection);
  });
}

void RenameWindow::ShowProblem(const QString& text) {
  if (running()) return;
  folder_->setText(text);
  progress_->setRange(0, 1);
  progress_->setValue(0);
  current_->clear();
  button_->setText("Close");
  show();
  raise();
}

void RenameWindow::Stop() {
  stop_ = true;
  button_->setEnabled(false);
  current_->setText("Stopping after this file\u2026");
}

void RenameWindow::showProgress(size_t done, size_t total, const QString& current) {
  // Reports still queued after closing has joined the thread are dropped here.
  if (!running()) return;
  progress_->setRange(0, static_cast<int>(total));
  progress_->setValue(static_cast<int>(done));
  // After Stop, the "Stopping after this file" text stays in place of the next file's name.
  if (!stop_) current_->setText(current.isEmpty() ? QString() : "Now: " + current);
  emit progressShown(done, total);
}

void RenameWindow::showOutcome(const RenameOutcome& outcome) {
  // The outcome is posted as the thread's last act, so this join returns at once.
  endWorker();
  if (outcome.total > 0) {
    progress_->setRange(0, static_cast<int>(outcome.total));
    progress_->setValue(static_cast<int>(outcome.done));
  } else {
    // With no files, the bar shows full on success and empty on a failure such as a folder that
    // cannot be opened.
    progress_->setRange(0, 1);
    progress_->setValue(outcome.failure.empty() ? 1 : 0);
  }
  folder_->setText("The recovered files in \"" + folder_->property("folder").toString() + "\":");
  QString summary = QString::fromStdString(SummaryText(outcome)) + ".";
  if (outcome.renamed > 0)
    summary += "\nThe old and new names are listed in \"Renamed files.txt\" in the folder.";
  current_->setText(summary);
  button_->setText("Close");
  button_->setEnabled(true);
  emit finished();
  // std::exchange empties waiting_ before Rename runs, so the waiting folder starts once and a
  // later hand-over can wait again.
  if (!waiting_.empty()) Rename(std::exchange(waiting_, {}));
}

void RenameWindow::endWorker() {
  if (worker_.joinable()) worker_.join();
}

void RenameWindow::closeEvent(QCloseEvent* event) {
  // An outcome still queued reaches showOutcome after closing; with waiting_ empty, it cannot
  // start the waiting folder and show the window again.
  waiting_.clear();
  stop_ = true;
  endWorker();  // the file in hand is renamed or not, never half
  event->accept();
}

}  // namespace corvatch
