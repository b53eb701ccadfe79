/*
 * Builds the progress window: a Stop button with the ProgressInfoPane placed under it, the pane
 * set up with five standard captions plus the caller's two. Updates pass straight to the pane.
 * Stop requests go through requestStop, which sets pCancelled and calls onStop. The owner's Close
 * marks the window first, so that Event_Close stops the display without raising a request.
 */
#include "explore/ProgressWindow.h"

#include "framework/Graphics.h"
#include "shared/LanguageStrings.h"

#include <QPushButton>

namespace explore {

namespace L = gVarnholtLanguageStrings;

ProgressWindow::ProgressWindow(const std::string& title, bool bytesMode, uint64_t totalSize,
                               const std::string& caption5, const std::string& caption6,
                               WallClock clock)
    : fw::Window(nullptr, false) {
  setWindowTitle(QString::fromStdString(title));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinimizeButtonHint);
  QPalette background = palette();
  background.setColor(QPalette::Window, Qt::white);
  setPalette(background);
  setAutoFillBackground(true);
  setContentSize(kWidth, kHeight);
  setMinimumContentSize(64, 64);

  cPushButton = new QPushButton(QString::fromStdString(L::kCaption_Stop()));
  cPushButton->setFont(fw::Graphics::fontNamed("SmallSystem", 0));
  cPushButton->setToolTip(QString::fromStdString(L::kText_ButtonCancel()));
  cPushButton->setDefault(true);
  place(cPushButton, 10, 15, 380, 30);
  setDefaultButton(cPushButton);
  QObject::connect(cPushButton, &QPushButton::clicked, this, [this] { cPushButton_Action(); });

  cProgressInfoPane = new ProgressInfoPane(nullptr, std::move(clock));
  place(cProgressInfoPane, 0, 60, ProgressInfoPane::kWidth, ProgressInfoPane::kHeight);
  // The program quits from here too: this window is in front while its job runs.
  KeepMenuShortcut("FileQuit");
  // The rate caption follows the mode, matching how the pane formats amounts as bytes or items.
  const std::string rateHeader = bytesMode ? L::kCaption_DataSecond() : L::kCaption_FilesSecond();
  cProgressInfoPane->mSetup(
      bytesMode, totalSize,
      {L::kCaption_Completed(), L::kCaption_TotalSize(), L::kCaption_Remaining(), rateHeader,
       L::kCaption_TimeRemaining(), caption5, caption6});
  Show();
}

void ProgressWindow::mUpdate(uint64_t done, const std::string& text5, const std::string& text6,
                             const std::string& text7) {
  cProgressInfoPane->mUpdate(done, text5, text6, text7);
}

// Empty texts clear rows 5 and 6, and make the status line show the time of the update.
void ProgressWindow::mUpdate(uint64_t done) { mUpdate(done, "", "", ""); }

void ProgressWindow::Close() {
  // Set before closing, so that Event_Close sees an owner's close and raises no stop request.
  closedByOwner_ = true;
  fw::Window::Close();
}

void ProgressWindow::Event_Close() {
  // A close by the user is a stop request: the job must not run on unseen.
  cProgressInfoPane->Stop();
  if (!closedByOwner_) requestStop();
}

void ProgressWindow::cPushButton_Action() { requestStop(); }

void ProgressWindow::requestStop() {
  // Set before the callback, so a polling owner sees the request even when onStop is empty. onStop
  // is copied into a local, which keeps the callable alive if the callback deletes this window.
  pCancelled = true;
  // The job may close and delete this window from here.
  if (const std::function<void()> stop = onStop) stop();
}

}  // namespace explore
