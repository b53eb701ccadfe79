// What the action and quit tests share: finding the work windows a press
// opened, a work window that refuses to close, and a main window on the
// screen whose lists the test fills.
#pragma once

#include <QApplication>
#include <QPointer>

#include <string>
#include <vector>

#include "framework/Window.h"
#include "quickrecovery/PellmarUndeleteWindow.h"
#include "tests/mainwindow/WindowFixture.h"

// Every visible quick-recovery window.
std::vector<PellmarUndeleteWindow*> OpenQuickRecoveryWindows();

// Every visible top-level window but the main window.
std::vector<QPointer<QWidget>> OpenWindowsBesides(const QWidget* mainWindow);

// A window the user keeps open: its close is refused while `refuse` holds.
class RefusingWindow : public fw::Window {
 public:
  bool refuse = true;
  int closeRequests = 0;

 protected:
  bool Event_CancelClose() override {
    ++closeRequests;
    return refuse;
  }
};

struct MainWindowActions : MainWindowFixture {
  void SetUp() override;
  void TearDown() override;
  // Makes `name` the only row of list `index` and selects it.
  void listAndSelect(int index, const std::string& name);
};
