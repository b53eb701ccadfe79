// The menu items a user finds enabled: an item is enabled where the window in
// front or the application handles it, and disabled where nothing does, read
// from the real menu bar of each real window as its menus open.
#include <gtest/gtest.h>

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <algorithm>
#include <set>
#include <string>

#include "framework/DialogSeam.h"
#include "framework/MenuBar.h"
#include "tests/mainwindow/actions/WorkWindows.h"
#include "tests/support/EventLoop.h"
#include "tests/support/StandInCompanions.h"

namespace {

class MenuStates : public MainWindowActions {
 protected:
  // Opens the work window of the main window's mode `button` for `device`.
  QWidget* openWorkWindow(int button, const std::string& device) {
    addDrive(device, {{"Drive Title", "Stick"}});
    window->PagePanel1->SetValue(button + 1);
    listAndSelect(button, device);
    const std::vector<QPointer<QWidget>> before = OpenWindowsBesides(window);
    fw::DialogSeam seam;
    window->PushB[static_cast<size_t>(button)]->click();
    // Expert's window opens off the event loop.
    QWidget* found = nullptr;
    runEventsUntil([&] {
      for (const QPointer<QWidget>& opened : OpenWindowsBesides(window))
        if (std::find(before.begin(), before.end(), opened) == before.end()) found = opened;
      return found != nullptr;
    });
    return found;
  }

  // Brings `front` to the front and opens each of its menus in turn, as a
  // user would: the enabled item names.
  static std::set<std::string> enabledItems(QWidget* front) {
    QApplication::setActiveWindow(front);
    EXPECT_TRUE(runEventsUntil([&] { return QApplication::activeWindow() == front; }));
    std::set<std::string> enabled;
    auto* bar = front->findChild<QMenuBar*>();
    EXPECT_NE(bar, nullptr) << "a window with a menu bar of its own";
    if (!bar) return enabled;
    for (QAction* menuAction : bar->actions()) {
      QMenu* menu = menuAction->menu();
      menu->popup(front->mapToGlobal(QPoint(10, 10)));
      for (QAction* item : menu->actions())
        if (!item->isSeparator() && item->isEnabled())
          enabled.insert(item->objectName().toStdString());
      menu->hide();
    }
    return enabled;
  }
};

}  // namespace

TEST_F(MenuStates, EachWindowInFrontEnablesWhatItOrTheApplicationHandles) {
  const StandInCompanions companions;  // the explore window starts them as it opens
  const std::set<std::string> application = {"FileWebCheck", "FileQuit", "HelpMenu", "AppleAbout",
                                             "HelpVisitWebsite"};
  const auto with = [&](std::set<std::string> own) {
    own.insert(application.begin(), application.end());
    return own;
  };
  QWidget* undelete = openWorkWindow(0, "disk90s1");
  QWidget* salvage = openWorkWindow(1, "disk91");
  QWidget* explore = openWorkWindow(2, "disk92s1");
  ASSERT_TRUE(undelete && salvage && explore);
  const struct {
    const char* front;
    QWidget* window;
    std::set<std::string> enabled;
  } table[] = {
      {"main", window, with({"FileClose", "FileRescan", "FileAttachDiskImage"})},
      {"Undelete", undelete, with({"FileClose"})},
      {"Salvage", salvage, with({"FileClose"})},
      {"explore", explore, with({"FileOpen", "FileSave", "FileClose", "EditSelectAll"})},
      {"main again", window, with({"FileClose", "FileRescan", "FileAttachDiskImage"})},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.front);
    EXPECT_EQ(enabledItems(row.window), row.enabled);
  }
  // The main window takes its own items; nothing takes them where it is not in front.
  enabledItems(window);
  EXPECT_TRUE(fw::MenuBar::shared().choose("FileRescan"));
  enabledItems(undelete);
  EXPECT_FALSE(fw::MenuBar::shared().choose("FileRescan"));
  // The main and work windows keep their menu bars, as these pictures show.
  const QString folder = QString(TOVRIN_BINARY_DIR) + "/screenshots";
  QDir().mkpath(folder);
  EXPECT_TRUE(window->grab().save(folder + "/main-window-menu-bar.png"));
  EXPECT_TRUE(explore->grab().save(folder + "/explore-window-menu-bar.png"));
}

// A disabled item's shortcut does nothing either: Ctrl+O in the Undelete
// window opens no dialog.
TEST_F(MenuStates, ADisabledItemsShortcutDoesNothing) {
  QWidget* undelete = openWorkWindow(0, "disk90s1");
  ASSERT_NE(undelete, nullptr);
  EXPECT_EQ(enabledItems(undelete).count("FileOpen"), 0u);
  fw::DialogSeam seam;
  QTest::keyClick(undelete, Qt::Key_O, Qt::ControlModifier);
  QTest::keyClick(undelete, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(seam.asked.empty());
  EXPECT_TRUE(undelete->isVisible());
  QTest::keyClick(undelete, Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(runEventsUntil([&] { return OpenWindowsBesides(window).empty(); }))
      << "Ctrl+W, which it handles, closes it";
}
