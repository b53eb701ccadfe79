/*
 * Drives framework controls with synchronous Qt events and checks their behaviour. Return and
 * Enter press the window's default button, and Escape presses the cancel button on the shown page.
 * Radio buttons group by their page or box, and placement coordinates are window coordinates. A
 * page panel shows only its current page, a progress bar with maximum 0 is busy, and a separator
 * follows its longer side. PagedWindow is the shared layout, with its buttons logging presses into
 * pressed.
 */
#include "framework/Buttons.h"
#include "framework/Containers.h"
#include "framework/TextControls.h"
#include "framework/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// sendEvent delivers the event before it returns, so its effect can be checked on the next line.
void press(QWidget* target, Qt::Key key) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// A window with two pages, each with a cancel button, and a default button outside them.
struct PagedWindow {
  fw::Window window;
  fw::PagePanel* pages = new fw::PagePanel(2);
  fw::PushButton* start = new fw::PushButton("Start");
  // Each page has its own cancel button, and only the one on the shown page should take Escape.
  fw::PushButton* previous[2] = {new fw::PushButton("Prev"), new fw::PushButton("Prev")};
  std::vector<std::string> pressed;

  PagedWindow() {
    window.setContentSize(400, 300);
    window.place(pages, 100, 0, 300, 250);
    for (int page = 0; page < 2; ++page) {
      // The last argument is the page that holds the button; the coordinates stay window
      // coordinates.
      window.place(previous[page], 110, 200, 100, 30, fw::Window::LockLeft | fw::Window::LockTop,
                   pages->Page(page));
      previous[page]->SetCancel(true);
      previous[page]->Action = [this, page] { pressed.push_back("prev " + std::to_string(page)); };
    }
    window.place(start, 10, 260, 100, 30);
    start->SetDefault(true);
    start->Action = [this] { pressed.push_back("start"); };
    window.Show();
  }
};

}  // namespace

// Trace: Return presses start, and Escape presses prev 0 because page 0 is shown. After switching
// to page 1, Escape presses prev 1 and keypad Enter presses start. Once start is disabled and prev
// 1 stops being the cancel button, the last two keys press nothing, which leaves four entries.
TEST(FrameworkControlsButtons, ReturnPressesTheDefaultAndEscapeTheShownCancelButton) {
  PagedWindow w;
  press(&w.window, Qt::Key_Return);
  press(&w.window, Qt::Key_Escape);
  w.pages->SetValue(1);
  press(&w.window, Qt::Key_Escape);
  press(&w.window, Qt::Key_Enter);
  w.start->setEnabled(false);
  w.previous[1]->SetCancel(false);
  press(&w.window, Qt::Key_Return);
  press(&w.window, Qt::Key_Escape);
  EXPECT_EQ(w.pressed, (std::vector<std::string>{"start", "prev 0", "prev 1", "start"}))
      << "a disabled default button and a button that is no longer the cancel button take no key";
}

TEST(FrameworkControlsButtons, AFocusedTextFieldPassesReturnToTheWindow) {
  PagedWindow w;
  auto* field = new fw::TextField;
  w.window.place(field, 10, 10, 80, 22);
  std::vector<std::string> changes;
  // TextChange fires once for SetText. The Return given to the field must not add a second entry.
  field->TextChange = [&] { changes.push_back(field->Text()); };
  field->SetText("abc");
  field->setFocus();
  // The key goes to the field itself, yet the window's default button still receives it.
  press(field, Qt::Key_Return);
  EXPECT_EQ(w.pressed, std::vector<std::string>{"start"});
  EXPECT_EQ(changes, std::vector<std::string>{"abc"});
}

TEST(FrameworkControlsButtons, RadioButtonsAreGroupedByTheirPageOrBox) {
  PagedWindow w;
  fw::RadioButton* onPage0[2] = {new fw::RadioButton("a"), new fw::RadioButton("b")};
  fw::RadioButton* onPage1 = new fw::RadioButton("c");
  auto* box = new fw::GroupBox("Box");
  w.window.place(box, 0, 0, 100, 100);
  fw::RadioButton* inBox = new fw::RadioButton("d");
  w.window.place(onPage0[0], 110, 10, 80, 20, fw::Window::LockLeft | fw::Window::LockTop,
                 w.pages->Page(0));
  w.window.place(onPage0[1], 110, 40, 80, 20, fw::Window::LockLeft | fw::Window::LockTop,
                 w.pages->Page(0));
  w.window.place(onPage1, 110, 10, 80, 20, fw::Window::LockLeft | fw::Window::LockTop,
                 w.pages->Page(1));
  w.window.place(inBox, 10, 30, 80, 20, fw::Window::LockLeft | fw::Window::LockTop, box);
  int actions = 0;
  onPage0[1]->Action = [&] { ++actions; };
  // These SetValue calls are one per group, so none of them clears another.
  onPage0[0]->SetValue(true);
  onPage1->SetValue(true);
  inBox->SetValue(true);
  // The click clears "a" only, because "c" and "d" belong to other groups. Only the click runs the
  // action, so the count is 1.
  onPage0[1]->click();
  EXPECT_FALSE(onPage0[0]->Value());
  EXPECT_TRUE(onPage0[1]->Value());
  EXPECT_TRUE(onPage1->Value());
  EXPECT_TRUE(inBox->Value());
  EXPECT_EQ(actions, 1);
  // Window coordinates: the box's control sits 10, 30 from the window's corner.
  EXPECT_EQ(inBox->mapTo(w.window.content(), QPoint(0, 0)), QPoint(10, 30));
  // The control was placed at 110, 40 in window coordinates. It lands there even though its page
  // starts at x = 100.
  EXPECT_EQ(onPage0[1]->mapTo(w.window.content(), QPoint(0, 0)), QPoint(110, 40));
}

TEST(FrameworkControlsContainers, OnlyTheCurrentPageIsShownAndAChangeIsReported) {
  PagedWindow w;
  int changes = 0;
  w.pages->Change = [&] { ++changes; };
  EXPECT_EQ(w.pages->Value(), 0);
  // Visibility follows the current page, which starts at 0.
  EXPECT_TRUE(w.previous[0]->isVisible());
  EXPECT_FALSE(w.previous[1]->isVisible());
  w.pages->SetValue(1);
  EXPECT_FALSE(w.previous[0]->isVisible());
  EXPECT_TRUE(w.previous[1]->isVisible());
  // Exactly one Change fires, for the switch to page 1.
  EXPECT_EQ(changes, 1);
  w.pages->SetPanelCount(4);
  EXPECT_EQ(w.pages->PanelCount(), 4);
}

TEST(FrameworkControlsContainers, AProgressBarWithMaximumZeroIsBusy) {
  fw::ProgressBar bar;
  EXPECT_FALSE(bar.Indeterminate());
  // Maximum 0 makes the bar busy, with 0 shown. Otherwise the value is clamped into 0..maximum, so
  // 12 with maximum 10 shows 10, and -5 shows 0.
  const struct {
    int maximum, value;
    bool busy;
    int shownValue;
  } cases[] = {{0, 0, true, 0},
               {0, 50, true, 0},
               {100, 40, false, 40},
               {10, 12, false, 10},
               {100, -5, false, 0}};
  for (const auto& c : cases) {
    bar.SetMaximum(c.maximum);
    bar.SetValue(c.value);
    EXPECT_EQ(bar.Indeterminate(), c.busy) << c.maximum;
    EXPECT_EQ(bar.minimum() == 0 && bar.maximum() == 0, c.busy) << "Qt's busy range";
    EXPECT_EQ(bar.Value(), c.shownValue) << c.maximum << " " << c.value;
  }
}

TEST(FrameworkControlsContainers, ASeparatorLiesAlongItsLongerSide) {
  fw::Window window;
  window.setContentSize(100, 100);
  auto* vertical = new fw::Separator;
  auto* horizontal = new fw::Separator;
  // The first separator is 10 wide and 90 high, so it is vertical; the second is 60 by 4, so it is
  // horizontal.
  window.place(vertical, 10, 0, 10, 90);
  window.place(horizontal, 30, 10, 60, 4);
  window.Show();
  EXPECT_EQ(vertical->frameShape(), QFrame::VLine);
  EXPECT_EQ(horizontal->frameShape(), QFrame::HLine);
}
