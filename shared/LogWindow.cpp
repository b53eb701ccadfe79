/*
 * Builds the single floating log window and tracks it through a file-level pointer: Instance
 * creates and shows it on demand, Append writes to its text area, and closing clears the pointer
 * so that the next Instance makes a new window.
 */
#include "shared/LogWindow.h"

#include <QFontDatabase>
#include <QScrollBar>

#include "shared/LanguageStrings.h"

namespace {

LogWindow* openWindow = nullptr;

}  // namespace

LogWindow::LogWindow() {
  // The window frees itself when closed; Event_Close clearing openWindow is what keeps Instance
  // from handing out the freed window.
  setAttribute(Qt::WA_DeleteOnClose);
  // Shown without taking focus, so new log lines do not pull the user away from the window in use.
  setAttribute(Qt::WA_ShowWithoutActivating);
  // A floating window above every other, with a close and a minimise box.
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  setWindowTitle(QString::fromStdString(gVarnholtLanguageStrings::kCaption_Logs()));
  setContentSize(300, 300);
  setMinimumContentSize(64, 64);

  EditField1 = new fw::TextArea;
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(9);
  EditField1->setFont(font);
  QPalette colours = EditField1->palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::Text, Qt::black);
  EditField1->setPalette(colours);
  EditField1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  place(EditField1, 0, 0, 300, 280, LockLeft | LockTop | LockRight | LockBottom);
}

LogWindow& LogWindow::Instance() {
  if (!openWindow) {
    openWindow = new LogWindow;
    openWindow->show();
  }
  return *openWindow;
}

LogWindow* LogWindow::Open() { return openWindow; }

void LogWindow::Append(std::string_view text) {
  EditField1->AppendText(text);
  QScrollBar* scroll = EditField1->verticalScrollBar();
  scroll->setValue(scroll->maximum());
}

void LogWindow::Event_Close() {
  if (openWindow == this) openWindow = nullptr;
}
