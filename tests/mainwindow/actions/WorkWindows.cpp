#include "tests/mainwindow/actions/WorkWindows.h"

#include "framework/DialogSeam.h"
#include "quickrecovery/Companions.h"
#include "tests/support/EventLoop.h"

std::vector<QPointer<QWidget>> OpenWindowsBesides(const QWidget* mainWindow) {
  std::vector<QPointer<QWidget>> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget != mainWindow && widget->isVisible() && !widget->parentWidget())
      windows.emplace_back(widget);
  return windows;
}

void MainWindowActions::SetUp() {
  MainWindowFixture::SetUp();
  // The companions are started by a quick-recovery window as it opens: none here.
  quickrecovery::Companions() = {[] {}, [](const fw::FolderItem&) { return false; }};
  window->Show();
}

void MainWindowActions::TearDown() {
  // Whatever a failed test left open closes without asking anyone.
  fw::DialogSeam noOneAsked;
  for (const QPointer<QWidget>& other : OpenWindowsBesides(window)) {
    noOneAsked.Queue(fw::DialogKind::Message, "Don't Save");
    if (auto* refusing = dynamic_cast<RefusingWindow*>(other.data())) refusing->refuse = false;
    if (other) other->close();
  }
  // A main window that closed deletes itself.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (Window1::Current() != window) window = nullptr;
  MainWindowFixture::TearDown();
}

void MainWindowActions::listAndSelect(int index, const std::string& name) {
  fw::ListBox* list = window->PopupMenu1[static_cast<size_t>(index)];
  list->DeleteAllRows();
  list->AddRow(name);
  window->DriveNames(index) = {name};
  list->SetListIndex(0);
}
