// The main window as built: its size, its pages, the device lists after a
// build, and a picture of every page (written into the build tree).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include "app/Window1.h"
#include "tests/mainwindow/WindowFixture.h"
#include "tests/support/EventLoop.h"

// A new window shows page 0 with the third radio button checked and every mode button disabled.
// Its title text must not contain the literal key "#kApplication_Name".
TEST_F(MainWindowFixture, OpensAt900By645OnTheModePageWithExpertChosen) {
  EXPECT_EQ(window->Width(), 900);
  EXPECT_EQ(window->Height(), 645);
  EXPECT_EQ(window->PagePanel1->Value(), 0);
  EXPECT_TRUE(window->rad[2]->isChecked());
  for (gCanvasButton* button : window->buttons) EXPECT_FALSE(button->flag_enabled);
  EXPECT_EQ(window->StaticText2[0]->Text().find("#kApplication_Name"), std::string::npos);
  // With the third radio button chosen, Start turns to page 3. prevbutton is indexed by page
  // number, so prevbutton[3] belongs to page 3.
  window->PushButton2->click();
  EXPECT_EQ(window->PagePanel1->Value(), 3) << "Start turns to the Expert page";
  window->prevbutton[3]->click();
  EXPECT_EQ(window->PagePanel1->Value(), 0);
}

TEST_F(MainWindowFixture, EscapeTurnsBackFromRecoverAndSalvageAndReturnPressesStart) {
  // The window is shown and activated so that keys and focus reach its controls.
  window->Show();
  QApplication::setActiveWindow(window);
  const struct {
    int page;
    Qt::Key key;
    int pageAfter;
  } cases[] = {
      {1, Qt::Key_Escape, 0}, {2, Qt::Key_Escape, 0}, {3, Qt::Key_Escape, 3},
      {0, Qt::Key_Escape, 0}, {0, Qt::Key_Return, 3}, {0, Qt::Key_Enter, 3},
      {1, Qt::Key_Return, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " " + QKeySequence(c.key).toString().toStdString());
    window->PagePanel1->SetValue(c.page);
    // The key goes where the user's would: to the control with the focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, c.key);
    EXPECT_EQ(window->PagePanel1->Value(), c.pageAfter);
  }
}

// Tab moves the focus in the order of the layout's tab indices: on a device
// page the mode's button (0), the list, then Prev; on the mode page the radio
// buttons, then Start.
TEST_F(MainWindowFixture, TabFollowsTheLayoutsTabIndices) {
  window->Show();
  QApplication::setActiveWindow(window);
  // Activation arrives through the event loop, so the events are run until it has taken effect.
  ASSERT_TRUE(runEventsUntil([&] { return QApplication::activeWindow() == window; }));
  const auto focusOrder = [&](QWidget* first, int steps) {
    first->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> order{QApplication::focusWidget()};
    for (int step = 0; step < steps; ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      order.push_back(QApplication::focusWidget());
    }
    return order;
  };
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    window->PagePanel1->SetValue(page);
    fw::PushButton* action = window->PushB[static_cast<size_t>(page - 1)];
    // A disabled button would be skipped by Tab and so break the expected order.
    action->setEnabled(true);  // as a selected device makes it
    // Three Tabs cycle back to the action button. PushB and PopupMenu1 are indexed by page minus
    // one, while prevbutton is indexed by the page itself.
    EXPECT_EQ(focusOrder(action, 3),
              (std::vector<QWidget*>{action, window->PopupMenu1[static_cast<size_t>(page - 1)],
                                     window->prevbutton[static_cast<size_t>(page)], action}));
  }
  window->PagePanel1->SetValue(0);
  // Two Tabs from the chosen radio button lead to Start and back to that same button.
  EXPECT_EQ(focusOrder(window->rad[2], 2),
            (std::vector<QWidget*>{window->rad[2], window->PushButton2, window->rad[2]}))
      << "the radio buttons are one stop, at the chosen one";
}

TEST_F(MainWindowFixture, ACompletedBuildEnablesTheModesAndFillsTheListsAndEveryPageIsPictured) {
  addDrive("disk90", {{"Whole", "Yes"},
                      {"Size", "8000000000"},
                      {"Drive Title", "USB Stick"},
                      {"Mounted", "false"}});
  addDrive("disk90s1", {{"Size", "4000000000"}, {"Mounted", "false"}});
  addDrive("disk90s2", {{"Size", "3900000000"}, {"Mounted", "false"}});
  addDrive("disk91", {{"Whole", "Yes"},
                      {"Size", "500000000000"},
                      {"Drive Title", "ATA Disk"},
                      {"Mounted", "true"},
                      {"DisplayName", "/"}});
  // Once the build completes, every mode button is enabled. drive1 holds the whole disks, drive2
  // the unmounted devices, and drive0 stays empty even though disk91 is marked mounted.
  completeBuild();
  for (gCanvasButton* button : window->buttons) EXPECT_TRUE(button->flag_enabled);
  EXPECT_EQ(window->drive1, (std::vector<std::string>{"disk90", "disk91"}));
  EXPECT_EQ(window->drive2, (std::vector<std::string>{"disk90", "disk90s1", "disk90s2"}));
  EXPECT_TRUE(window->drive0.empty());

  const QString folder = QString(TOVRIN_BINARY_DIR) + "/screenshots/mainwindow";
  QDir().mkpath(folder);
  // A release at (10,10) lies inside the button's release area, and buttons[1] turns to page 2.
  window->buttons[1]->MouseUp(10, 10);
  EXPECT_EQ(window->PagePanel1->Value(), 2);
  // Selecting row 1 makes page 2's list show a selection in its picture.
  window->PopupMenu1[2]->SetListIndex(1);
  for (int page = 0; page < 4; ++page) {
    window->PagePanel1->SetValue(page);
    // Each page is grabbed and saved as page<N>.png under the build tree, and every save must
    // succeed.
    EXPECT_TRUE(window->grab().save(QString("%1/page%2.png").arg(folder).arg(page)));
  }
}
