/*
 * Drives Timer through its modes and checks what happens when the action itself changes things.
 * Single fires once and reads Off afterwards. Off stops a Multiple timer. A period or mode set
 * inside the action applies to the next tick. A throwing action is counted by the test
 * application's hook, and the action may delete its own timer. The qWait pauses leave room for
 * extra ticks that must not come.
 */
#include "framework/Timer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "TestApplication.h"

using fw::Timer;
using fw::TimerMode;

TEST(Timer, SingleFiresOnceAndTurnsOff) {
  Timer timer;
  int fired = 0;
  timer.OnAction([&] { ++fired; });
  // With a 1 ms period, any stray second tick would land well inside the 30 ms wait.
  timer.SetPeriod(1);
  timer.SetMode(TimerMode::Single);
  ASSERT_TRUE(runEventsUntil([&] { return fired == 1; }));
  EXPECT_EQ(timer.Mode(), TimerMode::Off);
  QTest::qWait(30);
  EXPECT_EQ(fired, 1);
}

TEST(Timer, OffStopsARepeatingTimerAndANewModeArmsItAgain) {
  Timer timer;
  int fired = 0;
  timer.OnAction([&] {
    // Switching off from inside the third tick must stop the timer, so the count stays at 3.
    if (++fired == 3) timer.SetMode(TimerMode::Off);
  });
  timer.SetPeriod(1);
  timer.SetMode(TimerMode::Multiple);
  ASSERT_TRUE(runEventsUntil([&] { return fired == 3; }));
  QTest::qWait(30);
  EXPECT_EQ(fired, 3);
  EXPECT_EQ(timer.Mode(), TimerMode::Off);

  timer.SetMode(TimerMode::Single);  // re-armed from outside
  ASSERT_TRUE(runEventsUntil([&] { return fired == 4; }));
}

// The drive watcher's pattern: a rescan sets the period to 1 ms, and the tick
// that follows puts it back to a long period, which holds for the next tick.
TEST(Timer, PeriodSetInsideTheActionHoldsForTheNextTick) {
  Timer timer;
  int fired = 0;
  timer.OnAction([&] {
    ++fired;
    timer.SetPeriod(60000);
  });
  timer.SetPeriod(60000);
  timer.SetMode(TimerMode::Multiple);
  // Changing the period while the timer runs must re-arm it, or the first tick would wait 60
  // seconds.
  timer.SetPeriod(1);  // from outside: re-armed at once with the short period
  ASSERT_TRUE(runEventsUntil([&] { return fired == 1; }));
  QTest::qWait(50);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(timer.Period(), 60000);
  EXPECT_EQ(timer.Mode(), TimerMode::Multiple);
}

TEST(Timer, SingleSetAgainInsideItsActionFiresOnceMore) {
  Timer timer;
  int fired = 0;
  timer.OnAction([&] {
    // Only the first tick asks for Single again, so the count ends at exactly 2.
    if (++fired == 1) timer.SetMode(TimerMode::Single);
  });
  timer.SetPeriod(1);
  timer.SetMode(TimerMode::Single);
  ASSERT_TRUE(runEventsUntil([&] { return fired == 2; }));
  QTest::qWait(30);
  EXPECT_EQ(fired, 2);
}

TEST(Timer, ActionThatThrowsKeepsTheTimerRunningAndThatMayDeleteIt) {
  auto& application = TestApplication::instance();
  const int before = application.unhandled;
  Timer timer;
  int fired = 0;
  timer.OnAction([&] {
    // The first tick throws; later ticks must still come, and the hook's count rises by exactly
    // one.
    if (++fired == 1) throw std::runtime_error("tick failed");
  });
  timer.SetPeriod(1);
  timer.SetMode(TimerMode::Multiple);
  ASSERT_TRUE(runEventsUntil([&] { return fired >= 2; }));
  EXPECT_EQ(application.unhandled, before + 1);
  timer.SetMode(TimerMode::Off);

  auto* owned = new Timer;
  bool deleted = false;
  owned->OnAction([&] {
    // The timer is deleted inside its own action. The qWait after it must end without another tick
    // arriving.
    delete owned;
    deleted = true;
  });
  owned->SetPeriod(1);
  owned->SetMode(TimerMode::Multiple);
  ASSERT_TRUE(runEventsUntil([&] { return deleted; }));
  QTest::qWait(10);
}
