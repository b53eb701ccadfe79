/*
 * Tests the Qt framework layer: fw::Window's open, close and key hooks, its default button,
 * edge-locked layout and modal loop; how the shared fw::MenuBar routes and enables items;
 * fw::Picture's mask compositing, cache and drawing; the picture store; and fw::Graphics text
 * metrics. RecordingWindow logs each hook call as a tag in a vector, so a test can compare the
 * exact order of events. press delivers a synthetic key event straight to a widget. The menu bar
 * is one global object, so each MenuBar test clears it on entry and on exit to keep items and
 * handlers from leaking between tests.
 */
#include "framework/Canvas.h"
#include "framework/Graphics.h"
#include "framework/MenuBar.h"
#include "framework/Picture.h"
#include "framework/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Each hook it overrides appends a tag to events, recording which hooks ran and in what order.
// Event_CancelClose returns refuseClose and Event_KeyDown returns takeKeys, so a test can change
// the window's answer between two calls.
class RecordingWindow : public fw::Window {
 public:
  std::vector<std::string> events;
  // When true, Event_CancelClose refuses the close: the first test's window stays visible after
  // Close.
  bool refuseClose = false;
  // When true, Event_KeyDown claims the key, so Return no longer reaches the default button.
  bool takeKeys = false;

 protected:
  void Event_Open() override { events.push_back("open"); }
  bool Event_CancelClose() override {
    events.push_back("cancelclose");
    return refuseClose;
  }
  void Event_Close() override { events.push_back("close"); }
  bool Event_KeyDown(int key) override {
    events.push_back("key " + std::to_string(key));
    return takeKeys;
  }
};

// sendEvent delivers the event synchronously, so the window's handler has already run when press
// returns and the events can be checked at once. text stays empty for keys such as Return that
// type nothing.
void press(QWidget* w, Qt::Key key, const QString& text = {},
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(w, &event);
}

}  // namespace

TEST(Window, RaisesOpenOnceAndAsksBeforeClosing) {
  RecordingWindow window;
  window.setContentSize(300, 200);
  window.Show();
  // A second Show adds no second "open" to the expected list, so only the first Show raises
  // Event_Open.
  window.Show();
  window.refuseClose = true;
  // Event_CancelClose answers true here, so the window stays open and no "close" is logged; each
  // Close attempt still logs one "cancelclose".
  window.Close();
  EXPECT_TRUE(window.isVisible());
  window.refuseClose = false;
  window.Close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.events,
            (std::vector<std::string>{"open", "cancelclose", "cancelclose", "close"}));
}

TEST(Window, KeysUseTheFrameworkCodesAndModifiersAloneAreIgnored) {
  RecordingWindow window;
  window.Show();
  // Expected codes: 13 for Return, 3 for Enter, 27 for Escape and 97 for the typed "a". The Shift
  // and Control presses after them add nothing to the list.
  press(&window, Qt::Key_Return);
  press(&window, Qt::Key_Enter);
  press(&window, Qt::Key_Escape);
  press(&window, Qt::Key_A, "a");
  press(&window, Qt::Key_Shift, {}, Qt::ShiftModifier);
  press(&window, Qt::Key_Control, {}, Qt::ControlModifier);
  EXPECT_EQ(window.events,
            (std::vector<std::string>{"open", "key 13", "key 3", "key 27", "key 97"}));
  EXPECT_TRUE(window.isVisible()) << "Escape must not close a window by itself";
}

TEST(Window, ReturnPressesTheDefaultButtonUnlessTheWindowTakesIt) {
  RecordingWindow window;
  auto* button = new QPushButton("OK");
  window.place(button, 10, 10, 80, 30);
  window.setDefaultButton(button);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  window.Show();
  // Event_KeyDown returns false here, so Return falls through to the default button and clicked
  // fires once.
  press(&window, Qt::Key_Return);
  EXPECT_EQ(clicks, 1);
  // Once the window claims keys, the second Return is consumed before the button sees it, and
  // clicks stays at 1.
  window.takeKeys = true;
  press(&window, Qt::Key_Return);
  EXPECT_EQ(clicks, 1);
}

TEST(Window, LockedControlsFollowTheEdgesTheyAreLockedTo) {
  fw::Window window;
  window.setContentSize(300, 220);
  auto* text = new QWidget;
  auto* button = new QWidget;
  auto* icon = new QWidget;
  window.place(
      text, 10, 145, 280, 25,
      fw::Window::LockLeft | fw::Window::LockTop | fw::Window::LockRight | fw::Window::LockBottom);
  window.place(button, 160, 175, 130, 30, fw::Window::LockBottom);
  window.place(icon, 86, 9, 128, 128, 0);
  // Worked numbers: the content grows from 220 to 260, which is 40 more. The text is locked to all
  // four edges, so its top stays at 145 and its height becomes 25+40=65. The button is locked only
  // to the bottom, so it keeps its size and moves to 175+40=215. The icon has no locks and stays
  // at 86,9.
  window.setHeight(260);
  EXPECT_EQ(window.Height(), 260);
  EXPECT_EQ(text->geometry(), QRect(10, 145, 280, 65));
  EXPECT_EQ(button->geometry(), QRect(160, 215, 130, 30));
  EXPECT_EQ(icon->geometry(), QRect(86, 9, 128, 128));
}

TEST(Window, ModalWindowReturnsWhenClosed) {
  RecordingWindow window;
  // A zero-delay timer fires only after ShowModal's event loop is running, so Close is called from
  // inside that loop. Nothing else in this test ends the modal loop.
  QTimer::singleShot(0, &window, [&] { window.Close(); });
  window.ShowModal();
  EXPECT_EQ(window.events.back(), "close");
}

TEST(MenuBar, FrontWindowHandlesItsItemsBeforeTheApplication) {
  fw::MenuBar& bar = fw::MenuBar::shared();
  // The bar is a single shared instance, so it is cleared first to drop any items and handlers an
  // earlier test left behind.
  bar.clear();
  bar.addItem("File", "File", "FileClose", "Close", QKeySequence("Ctrl+W"));
  bar.addItem("File", "File", "FileWebCheck", "Web Check");
  std::vector<std::string> handled;
  bar.setApplicationHandler("FileWebCheck", [&] {
    handled.push_back("app webcheck");
    return true;
  });
  bar.setApplicationHandler("FileClose", [&] {
    handled.push_back("app close");
    return true;
  });

  fw::Window window;
  // The application also handles FileClose. The expected list shows that the window's handler runs
  // and the application's does not.
  window.AddMenuHandler("FileClose", [&] {
    handled.push_back("window close");
    return true;
  });
  window.Show();
  QApplication::setActiveWindow(&window);
  // Routing depends on which window is active. If activation did not happen, the rest of the test
  // would exercise a different path, so it is asserted.
  ASSERT_EQ(QApplication::activeWindow(), &window);

  bar.item("FileClose")->trigger();
  // The window has no FileWebCheck handler, so this trigger reaches the application's handler.
  bar.item("FileWebCheck")->trigger();
  EXPECT_EQ(handled, (std::vector<std::string>{"window close", "app webcheck"}));
  EXPECT_EQ(bar.item("FileClose")->shortcut(), QKeySequence("Ctrl+W"));
  // choose returns false for a name the bar does not know.
  EXPECT_FALSE(bar.choose("NoSuchItem"));
  // Cleared again so the handlers, which capture this test's locals by reference, do not outlive
  // them.
  bar.clear();
}

// Without a window manager a pointer moved into an open menu takes the
// keyboard focus from every window: an item clicked there goes to the window
// whose menu it is, not to whichever window showed a menu before.
TEST(MenuBar, AnItemChosenWhileNoWindowIsInFrontGoesToTheWindowWhoseMenuOpened) {
  fw::MenuBar& bar = fw::MenuBar::shared();
  bar.clear();
  bar.addItem("File", "File", "FileRescan", "Rescan", QKeySequence("Ctrl+R"));
  std::vector<std::string> handled;
  fw::Window first, second;
  first.AddMenuHandler("FileRescan", [&] {
    handled.push_back("first");
    return true;
  });
  second.AddMenuHandler("FileRescan", [&] {
    handled.push_back("second");
    return true;
  });
  // Pops up the first menu of the window's own QMenuBar and hides it at once. Opening it marks
  // that window as the one whose menu was shown last, and the triggers below are routed by that
  // mark.
  const auto openFileMenuOf = [](fw::Window& window) {
    QMenu* menu = window.findChild<QMenuBar*>()->actions().front()->menu();
    menu->popup(window.mapToGlobal(QPoint(0, 0)));
    menu->hide();
  };
  first.Show();
  second.Show();
  // With no window active, triggers can only be routed by which window's menu opened last.
  QApplication::setActiveWindow(nullptr);
  ASSERT_EQ(QApplication::activeWindow(), nullptr);

  bar.item("FileRescan")->trigger();  // no menu opened yet: nobody's
  openFileMenuOf(second);
  // Goes to second, whose menu was opened last.
  bar.item("FileRescan")->trigger();
  openFileMenuOf(first);
  // Now goes to first, whose menu has just opened.
  bar.item("FileRescan")->trigger();
  // A window in front still takes what is chosen (a shortcut, a menu of its own).
  QApplication::setActiveWindow(&second);
  bar.item("FileRescan")->trigger();
  // Four triggers give three entries. The first trigger came before any menu had opened, and there
  // is no application handler, so nothing handled it.
  EXPECT_EQ(handled, (std::vector<std::string>{"second", "first", "second"}));
  bar.clear();
}

// Auto-enable: an item is enabled while the front window or the application
// handles it, and follows the front window as it changes.
TEST(MenuBar, ItemsAreEnabledWhereTheFrontWindowOrTheApplicationHandlesThem) {
  fw::MenuBar& bar = fw::MenuBar::shared();
  bar.clear();
  for (const char* name : {"FileOpen", "FileSave", "FileQuit"})
    bar.addItem("File", "File", name, name);
  // FileQuit has an application handler, so it stays enabled whichever window is in front, and
  // with none.
  bar.setApplicationHandler("FileQuit", [] { return true; });
  fw::Window opens, plain;
  opens.AddMenuHandler("FileOpen", [] { return true; });
  const auto enabled = [&] {
    std::vector<std::string> names;
    for (const char* name : {"FileOpen", "FileSave", "FileQuit"})
      if (bar.item(name)->isEnabled()) names.push_back(name);
    return names;
  };
  EXPECT_EQ(enabled(), std::vector<std::string>{"FileQuit"}) << "no window in front";
  // Switching the front window back and forth checks that enabling is recomputed on every
  // activation. FileOpen is on only while opens is in front.
  for (fw::Window* front : {&opens, &plain, &opens}) {
    front->Show();
    QApplication::setActiveWindow(front);
    ASSERT_EQ(QApplication::activeWindow(), front);
    const std::vector<std::string> expected = front == &opens
                                                  ? std::vector<std::string>{"FileOpen", "FileQuit"}
                                                  : std::vector<std::string>{"FileQuit"};
    EXPECT_EQ(enabled(), expected);
  }
  // A handler added to a window that is already shown counts at its next activation. FileSave
  // turns on, and FileOpen goes off because opens is no longer in front.
  plain.AddMenuHandler("FileSave", [] { return true; });
  QApplication::setActiveWindow(&plain);
  EXPECT_EQ(enabled(), (std::vector<std::string>{"FileSave", "FileQuit"}));
  bar.clear();
}

// A window made without a menu bar keeps the shortcut of each item it binds
// as a window action of its own.
TEST(MenuBar, AWindowWithoutAMenuBarKeepsItsItemsShortcuts) {
  fw::MenuBar& bar = fw::MenuBar::shared();
  bar.clear();
  bar.addItem("File", "File", "FileClose", "Close", QKeySequence("Ctrl+W"));
  fw::Window document;  // made with a menu bar, as most windows are
  // false makes the window without a menu bar, as the two findChild checks below confirm.
  fw::Window box(nullptr, false);
  int closes = 0;
  box.AddMenuHandler("FileClose", [&] {
    ++closes;
    // The handler returns false, yet the count shows the shortcut still reached it once.
    return false;
  });
  EXPECT_EQ(box.findChild<QMenuBar*>(), nullptr);
  EXPECT_NE(document.findChild<QMenuBar*>(), nullptr);
  box.Show();
  QApplication::setActiveWindow(&box);
  // keyClick goes through Qt's normal key handling. Ctrl+W reaches the handler only through an
  // action the window holds itself, because it has no menu bar.
  QTest::keyClick(&box, Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(closes, 1);
  bar.clear();
}

TEST(Picture, MaskGreyIsOpacityAndNewMasksAreTransparent) {
  fw::Picture picture(2, 1);
  picture.pixels().fill(QColor(255, 0, 0));
  // A picture with no mask composes to full alpha.
  EXPECT_EQ(qAlpha(picture.composed().pixel(0, 0)), 255) << "no mask: opaque";
  picture.Mask();
  // Calling Mask creates the mask. A new mask is white, and white composes to alpha 0.
  EXPECT_EQ(qAlpha(picture.composed().pixel(0, 0)), 0) << "a new mask is white";
  // Mask grey is inverted into alpha: black 0 gives 255, and grey 128 gives 255-128=127. The red
  // of the pixels passes through unchanged.
  picture.Mask().setPixel(0, 0, qRgb(0, 0, 0));
  picture.Mask().setPixel(1, 0, qRgb(128, 128, 128));
  const QImage out = picture.composed();
  EXPECT_EQ(qAlpha(out.pixel(0, 0)), 255);
  EXPECT_EQ(qAlpha(out.pixel(1, 0)), 127);
  EXPECT_EQ(qRed(out.pixel(0, 0)), 255);
}

// A picture is composed once and drawn from that until its pixels or its
// mask change, however they change.
TEST(Picture, AComposedPictureIsMadeAgainAfterEveryChangeAndOnlyThen) {
  fw::Picture picture(2, 1);
  picture.Mask();
  // cacheKey identifies the QImage data. An equal key means composed handed back the cached image
  // instead of building a new one.
  const qint64 first = picture.composed().cacheKey();
  EXPECT_EQ(picture.composed().cacheKey(), first) << "composed again though nothing changed";
  // Copied before any change, to check at the end that changes to picture leave the copy's cached
  // image alone.
  const fw::Picture before = picture;
  // The changes run in order, each on top of the last. Blue pixels under a white mask give alpha
  // 0; a black mask pixel then makes (0,0) opaque blue; setting that pixel red keeps it opaque; a
  // white mask pixel makes it transparent again.
  const struct {
    const char* change;
    std::function<void()> make;
    QRgb expected;  // the composed pixel (0, 0) after it
  } changes[] = {
      {"drawn on",
       [&] {
         fw::Graphics g = picture.graphics();
         g.setForeColor(QColor(0, 0, 255));
         g.FillRect(0, 0, 2, 1);
       },
       qRgba(0, 0, 255, 0)},
      {"mask drawn on",
       [&] {
         fw::Graphics g = picture.maskGraphics();
         g.setForeColor(Qt::black);
         g.FillRect(0, 0, 1, 1);
       },
       qRgba(0, 0, 255, 255)},
      {"a pixel set", [&] { picture.pixels().setPixel(0, 0, qRgb(255, 0, 0)); },
       qRgba(255, 0, 0, 255)},
      {"a mask pixel set", [&] { picture.Mask().setPixel(0, 0, qRgb(255, 255, 255)); },
       qRgba(255, 0, 0, 0)},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    c.make();
    EXPECT_EQ(picture.composed().pixel(0, 0), c.expected);
  }
  EXPECT_EQ(before.composed().cacheKey(), first) << "a copy taken before keeps its own";
  // The copy still composes its own state: white pixels under a white mask, so white with alpha 0.
  EXPECT_EQ(before.composed().pixel(0, 0), qRgba(255, 255, 255, 0));
}

TEST(Picture, DrawingHonoursTheMaskAndStretchesTheSource) {
  fw::Picture icon(2, 2);
  icon.pixels().fill(QColor(0, 0, 255));
  icon.Mask().fill(Qt::black);
  icon.Mask().setPixel(1, 1, qRgb(255, 255, 255));
  fw::Picture target(4, 4);
  // Draws the whole 2x2 source into the 4x4 target, doubling each pixel. Target (0,0) takes the
  // opaque blue. Target (3,3) comes from source (1,1), which the white mask pixel makes
  // transparent, so the target's own white shows there.
  target.graphics().DrawPicture(icon, 0, 0, 4, 4, 0, 0, 2, 2);
  EXPECT_EQ(target.pixels().pixelColor(0, 0), QColor(0, 0, 255));
  EXPECT_EQ(target.pixels().pixelColor(3, 3), QColor(255, 255, 255));
}

TEST(Picture, StoreLoadsOnceAndRetriesMissingPictures) {
  const QTemporaryDir pictures;
  const QString folder = pictures.path();
  fw::PictureStore::setFolder(folder);
  // A lookup made before the file exists returns null. The call after the save still finds the
  // file, so the miss is not remembered.
  EXPECT_EQ(fw::PictureStore::get("late"), nullptr);
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::green);
  // Saved as .jpg but asked for by name alone, so the store finds the file without being given its
  // extension.
  ASSERT_TRUE(image.save(folder + "/late.jpg"));
  fw::PicturePtr first = fw::PictureStore::get("late");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Width(), 3);
  // The same pointer comes back, so the loaded picture is cached and shared.
  EXPECT_EQ(fw::PictureStore::get("late"), first);
  // Reset so later tests do not look in this temporary folder, which is removed when the test
  // ends.
  fw::PictureStore::setFolder({});
}

TEST(Graphics, StringsStartAtTheBaselineAndCarriageReturnsBreakLines) {
  fw::Picture picture(200, 80);
  fw::Graphics g = picture.graphics();
  const int ascent = g.TextAscent();
  // The y given is the baseline, and the \r starts a second line.
  g.DrawString("Ay\rAy", 0, 30);
  auto rowHasInk = [&](int y) {
    for (int x = 0; x < 200; ++x)
      if (qGray(picture.pixels().pixel(x, y)) < 128) return true;
    return false;
  };
  // Half the ascent above the baseline falls inside a capital A, so that row holds dark pixels.
  // The second line's matching row is one TextHeight lower.
  EXPECT_TRUE(rowHasInk(30 - ascent / 2)) << "first line above its baseline";
  EXPECT_TRUE(rowHasInk(30 + g.TextHeight() - ascent / 2)) << "second line one line lower";
  EXPECT_GT(g.StringWidth("WWWW"), g.StringWidth("W"));
}
