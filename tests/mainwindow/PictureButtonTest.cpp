// The picture button: its repeat guard on a monotonic clock, the release
// area, the enabled state and how it paints.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include <chrono>
#include <vector>

#include "app/gCanvasButton.h"
#include "framework/Picture.h"

namespace {

using namespace std::chrono_literals;
using Clock = RepeatGuard::Clock;

// A clock that the test moves by hand.
struct FakeClock {
  // Starts the clock at a fixed point so that every case begins from the same time, and advances
  // it by adding durations.
  Clock::time_point now = Clock::time_point(100s);
  // The returned function keeps a pointer to this clock, so the clock must outlive any guard given
  // it. Each test declares the clock before the button so that it is destroyed after it.
  std::function<Clock::time_point()> function() {
    return [this] { return now; };
  }
};

// Makes a square picture of one colour, 16 by 16 by default.
fw::PicturePtr filled(QColor colour, int size = 16) {
  auto picture = std::make_shared<fw::Picture>(size, size);
  picture->pixels().fill(colour);
  return picture;
}

}  // namespace

TEST(MainWindowPictureButton, RepeatGuardRefusesPressesWithinOneSecondOfTheLastThatPassed) {
  struct Case {
    std::chrono::milliseconds after;  // since the first press
    bool accepted;
  };
  // The cases place the limit exactly: 1000 ms after the last accepted press is still refused, and
  // 1001 ms is accepted.
  const Case cases[] = {{500ms, false}, {1000ms, false}, {1001ms, true}, {2500ms, true}};
  for (const Case& c : cases) {
    FakeClock clock;
    gCanvasButton button;
    button.flag_enabled = true;
    button.lastclick.SetClock(clock.function());
    ASSERT_TRUE(button.MouseDown(5, 5));
    const Clock::time_point first = clock.now;
    clock.now += c.after;
    EXPECT_EQ(button.MouseDown(5, 5), c.accepted) << c.after.count() << " ms";
    // A refused press leaves the last pass at the first press, so the window is always counted
    // from the last press that got through.
    EXPECT_EQ(*button.lastclick.LastPass(), c.accepted ? clock.now : first)
        << c.after.count() << " ms";
  }
}

// Pressing while disabled returns false but still records the time. The press 600 ms later is
// refused, while the one at 1200 ms lies more than a second after that record and passes, because
// the refused press did not move it.
TEST(MainWindowPictureButton, APressOnADisabledButtonIsRefusedButStillCountsForTheGuard) {
  FakeClock clock;
  gCanvasButton button;
  button.lastclick.SetClock(clock.function());
  EXPECT_FALSE(button.lastclick.LastPass());
  EXPECT_FALSE(button.MouseDown(5, 5));
  ASSERT_TRUE(button.lastclick.LastPass());
  EXPECT_EQ(*button.lastclick.LastPass(), clock.now);
  button.flag_enabled = true;
  clock.now += 600ms;
  EXPECT_FALSE(button.MouseDown(5, 5)) << "the disabled press set the last click";
  clock.now += 600ms;
  EXPECT_TRUE(button.MouseDown(5, 5));
}

// A fresh guard has no last pass, so its first Pass succeeds and an immediate second one fails.
// The static_assert pins the clock to a steady one, which changes to the wall clock cannot move.
TEST(MainWindowPictureButton, TheGuardIgnoresTheWallClock) {
  // The guard's default clock is the monotonic one; with no press it passes.
  RepeatGuard guard;
  EXPECT_TRUE(guard.Pass());
  EXPECT_FALSE(guard.Pass());
  static_assert(Clock::is_steady);
}

TEST(MainWindowPictureButton, OnlyAReleaseInsideTheFirstRowAndColumnsExclusiveGivesAction) {
  struct Case {
    int x, y;
    bool action;
  };
  // On a 128 by 128 button, the cases accept a release only when both x and y lie from 1 to 127.
  // The edges 0 and 128 and the negative -1 give no action.
  const Case cases[] = {{0, 10, false},   {10, 0, false},  {0, 0, false},    {1, 1, true},
                        {127, 10, true},  {10, 127, true}, {127, 127, true}, {128, 10, false},
                        {10, 128, false}, {-1, 10, false}};
  for (const Case& c : cases) {
    gCanvasButton button;
    button.resize(128, 128);
    button.flag_enabled = true;
    int actions = 0;
    button.Action = [&] { ++actions; };
    // MouseUp is called with no MouseDown before it, and it alone decides the action in these
    // cases.
    button.MouseUp(c.x, c.y);
    EXPECT_EQ(actions, c.action ? 1 : 0) << c.x << "," << c.y;
  }
}

// The events go through the widget's event handlers, so the press's refusal has to reach the
// release that follows it.
TEST(MainWindowPictureButton, ARefusedPressGetsNoActionFromItsRelease) {
  FakeClock clock;
  gCanvasButton button;
  button.resize(128, 128);
  button.flag_enabled = true;
  button.lastclick.SetClock(clock.function());
  int actions = 0;
  button.Action = [&] { ++actions; };
  const auto click = [&] {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), QPointF(20, 20),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &press);
    QCoreApplication::sendEvent(&button, &release);
  };
  click();
  EXPECT_EQ(actions, 1);
  clock.now += 300ms;
  click();
  EXPECT_EQ(actions, 1) << "the second press came within a second";
  // The press at 300 ms did not move the last pass, so this press lies 1800 ms after the first one
  // and passes.
  clock.now += 1500ms;
  click();
  EXPECT_EQ(actions, 2);
}

// Setup is given false as the enabled flag, which leaves both the button and its title text
// disabled.
TEST(MainWindowPictureButton, DisableRaisesRefreshWindowOnlyWhenTheStateChanges) {
  gCanvasButton button;
  fw::StaticText title;
  button.Setup(filled(Qt::red), nullptr, nullptr, nullptr, "Title", "help", &title, nullptr, false,
               nullptr);
  EXPECT_EQ(button.toolTip().toStdString(), "help");
  EXPECT_FALSE(title.isEnabled());
  int refreshes = 0;
  button.RefreshWindow = [&] { ++refreshes; };
  // Disable(true) on a button that is already disabled changes nothing and calls no refresh.
  // Disable(false) enables the button and its title and calls the refresh once, and repeating it
  // calls nothing.
  button.Disable(true);
  EXPECT_EQ(refreshes, 0);
  button.Disable(false);
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(button.flag_enabled);
  EXPECT_TRUE(title.isEnabled());
  button.Disable(false);
  EXPECT_EQ(refreshes, 1);
}

TEST(MainWindowPictureButton, PaintsThePictureThroughItsMaskFadedWhileDisabled) {
  // The mask shows the left half only.
  auto mask = std::make_shared<fw::Picture>(16, 16);
  // In the mask, black pixels let the picture through and white ones hide it, so only the left
  // half of the picture is drawn.
  mask->pixels().fill(Qt::white);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) mask->pixels().setPixel(x, y, qRgb(0, 0, 0));
  const auto paint = [&](bool enabled) {
    gCanvasButton button;
    button.resize(32, 32);
    button.Setup(filled(QColor(0, 0, 255)), mask, nullptr, nullptr, "", "", nullptr, nullptr,
                 enabled, nullptr);
    QImage shot(32, 32, QImage::Format_RGB32);
    shot.fill(Qt::white);
    button.render(&shot);
    return shot;
  };
  const QImage enabled = paint(true), disabled = paint(false);
  // Pixel (4,16) lies in the left half of the 32-pixel button and is pure blue. Pixel (28,16) lies
  // in the masked half, where red equals blue, meaning no blue was drawn over the white.
  EXPECT_EQ(QColor(enabled.pixel(4, 16)), QColor(0, 0, 255));
  EXPECT_EQ(QColor(enabled.pixel(28, 16)).blue(), QColor(enabled.pixel(28, 16)).red())
      << "the masked half shows nothing";
  // Blue at a quarter of its strength over white gives red = 255 × 0.75, about 191, and blue 255.
  // That is why the bounds are 150 to 220 and blue must clearly exceed red.
  const QColor faded(disabled.pixel(4, 16));
  EXPECT_GT(faded.red(), 150)
      << "a disabled button shows its picture at about a quarter of its strength";
  EXPECT_LT(faded.red(), 220);
  EXPECT_GT(faded.blue(), faded.red() + 20) << "still the picture's colour";
}

TEST(MainWindowPictureButton, WithoutAPictureNothingIsPaintedEvenWithATitle) {
  gCanvasButton button;
  button.resize(32, 32);
  button.Setup(nullptr, nullptr, nullptr, nullptr, "Title", "", nullptr, nullptr, true, nullptr);
  QImage shot(32, 32, QImage::Format_RGB32);
  shot.fill(QColor(10, 200, 10));
  // With eraseBackground off, and with render given only DrawChildren and not the window
  // background, any change to the green must come from the button's own painting.
  button.eraseBackground = false;
  button.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ(QColor(shot.pixel(x, y)), QColor(10, 200, 10)) << x << "," << y;
}
