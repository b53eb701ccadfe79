// The progress pane's texts, bar and picture, on an injected clock. The
// pane's own timer is not waited for: each test calls its tick.
#include "FakeClock.h"
#include "explore/ProgressInfoPane.h"

#include "framework/Picture.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

using explore::ProgressInfoPane;

namespace {

// A binary megabyte: the pane's "MB" texts divide by 1024 × 1024, so 25 × MiB shows as "25.0 MB".
constexpr uint64_t MiB = 1048576;

// Formats a clock reading in seconds as the locale's long time of day. The milliseconds are
// truncated toward zero before conversion, and every expected end time and status time here is
// built this way.
std::string timeOfDay(double seconds) {
  return QLocale()
      .toString(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000)).time(),
                QLocale::LongFormat)
      .toStdString();
}

// Each test points the picture store at the bundle's Resources so the pane can load its frames.
// The folder is cleared afterwards so no later test inherits it.
class ProgressWindowPane : public testing::Test {
 protected:
  void SetUp() override { fw::PictureStore::setFolder(QString(TOVRIN_BUNDLE_DIR) + "/Resources"); }
  void TearDown() override { fw::PictureStore::setFolder({}); }

  // The seven headers "a" to "g" let a test tell the rows apart; header(3) is "d".
  std::unique_ptr<ProgressInfoPane> pane(bool bytesMode, uint64_t total) {
    auto made = std::make_unique<ProgressInfoPane>(nullptr, time.clock());
    made->mSetup(bytesMode, total, {"a", "b", "c", "d", "e", "f", "g"});
    return made;
  }
  // Updates at `seconds` from the start of the clock.
  void at(double seconds) { time.now = start + seconds; }

  // Must stay declared before start: members initialize in declaration order, so start copies the
  // fake clock's first reading.
  FakeClock time;
  const double start = time.now;
};

}  // namespace

// Worked: 25 of 100 MB done leaves 75 MB, and at the 1.0 MB a second the pane shows that is 75 s,
// shown as 00:01:15 and ending at now + 75. Values 5 and 6 pass the given texts through. With an
// empty status, value 7 is the time of day of the update.
TEST_F(ProgressWindowPane, TheValuesOfAQuarterDoneAtOneMegabyteASecond) {
  auto p = pane(true, 100 * MiB);
  at(0);
  p->mUpdate(5 * MiB, "3 KB", "12", "");  // the first bucket: 5 MB in 5 s
  at(5);
  p->mUpdate(25 * MiB, "3 KB", "12", "");
  EXPECT_EQ(p->value(0), "25.0 MB");
  EXPECT_EQ(p->value(1), "100.0 MB");
  EXPECT_EQ(p->value(2), "75.0 MB");
  EXPECT_EQ(p->value(3), "1.0 MB - (60.0 MB per minute)");
  EXPECT_EQ(p->value(4), "00:01:15 (" + timeOfDay(time.now + 75) + ")");
  EXPECT_EQ(p->value(5), "3 KB");
  EXPECT_EQ(p->value(6), "12");
  EXPECT_EQ(p->value(7), timeOfDay(time.now));
}

// Hours are not folded into days: 93784 s is 26 h 3 min 4 s. With one byte a second, the bytes
// left equal the seconds left, so the end time is now plus the same number.
TEST_F(ProgressWindowPane, TimeLeftCountsHoursPastADay) {
  const struct {
    uint64_t leftSeconds;
    std::string shown;
  } cases[] = {{93784, "26:03:04"}, {360000, "100:00:00"}, {59, "00:00:59"}, {0, "00:00:00"}};
  for (const auto& c : cases) {
    auto p = pane(true, 5 + c.leftSeconds);  // 5 bytes in the only bucket: 1 byte a second
    at(0);
    p->mUpdate(5, "", "", "");
    EXPECT_EQ(p->value(4),
              c.shown + " (" + timeOfDay(time.now + static_cast<double>(c.leftSeconds)) + ")");
  }
}

// With nothing done the rate is zero and the time left stays empty. The second pane is never moved
// with at(), and its remaining total is so large that no time is shown either.
TEST_F(ProgressWindowPane, ARateOfZeroLeavesTheTimeLeftEmpty) {
  auto p = pane(true, 1000);
  at(0);
  p->mUpdate(0, "", "", "");
  EXPECT_EQ(p->value(0), "0 Bytes");
  EXPECT_EQ(p->value(2), "1,000 Bytes");
  EXPECT_EQ(p->value(3), "0 Bytes - (0 Bytes per minute)");
  EXPECT_EQ(p->value(4), "");
  // A rate so low that the end lies ages away shows no time either.
  auto slow = pane(true, UINT64_MAX);
  slow->mUpdate(1, "", "", "");
  EXPECT_EQ(slow->value(4), "");
}

TEST_F(ProgressWindowPane, MoreThanTheTotalCountsAsTheTotal) {
  auto p = pane(true, 5000);
  at(0);
  p->mUpdate(9000, "", "", "");
  EXPECT_EQ(p->totalDone(), 5000u);
  EXPECT_EQ(p->averager().values(), (std::vector<uint64_t>{5000}));
  EXPECT_EQ(p->value(0), "4.9 KB");
  EXPECT_EQ(p->value(2), "0 Bytes");
  EXPECT_EQ(p->value(3), "1,000 Bytes - (58.6 KB per minute)");
  EXPECT_EQ(p->value(4), "00:00:00 (" + timeOfDay(time.now) + ")");
  p->Timer1_Action();
  EXPECT_EQ(p->barValue(), 100);
  EXPECT_EQ(p->frameIndex(), 28);
}

// With a total of zero only the amount and the passed texts are filled, and the bar and frame stay
// at 0.
TEST_F(ProgressWindowPane, ATotalOfZeroWritesOnlyTheAmountAndTheJobsTexts) {
  auto p = pane(true, 0);
  p->mUpdate(0, "x", "y", "status");
  EXPECT_EQ(p->value(0), "0 Bytes");
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(p->value(i), "") << i;
  EXPECT_EQ(p->value(5), "x");
  EXPECT_EQ(p->value(7), "status");
  p->Timer1_Action();
  EXPECT_EQ(p->barValue(), 0);
  EXPECT_EQ(p->frameIndex(), 0);
}

// The bar truncates the percentage (34 of 1000 gives 3, 999 gives 99). The frame passes from 0 to
// 1 between 34 and 35, and 999 already reaches the last frame, 28.
TEST_F(ProgressWindowPane, TheBarAndTheFrameFollowThePercentage) {
  const struct {
    uint64_t done;  // of 1000
    int bar;
    int frame;
  } cases[] = {{0, 0, 0},     {34, 3, 0},    {35, 3, 1},     {400, 40, 11},
               {500, 50, 14}, {999, 99, 28}, {1000, 100, 28}};
  for (const auto& c : cases) {
    auto p = pane(true, 1000);
    p->mUpdate(c.done, "", "", "");
    p->Timer1_Action();
    EXPECT_EQ(p->barValue(), c.bar) << c.done;
    EXPECT_EQ(p->frameIndex(), c.frame) << c.done;
  }
}

// mUpdate only stores texts, and the labels change on the tick. The status clock keeps the time of
// the update (start), not that of the tick three seconds later.
TEST_F(ProgressWindowPane, TheTickShowsTheStoredTextsAndTheStatusClockMovesOnlyWithUpdates) {
  auto p = pane(true, 1000);
  at(0);
  p->mUpdate(100, "five", "six", "");
  EXPECT_EQ(p->shownValue(0), "") << "updates change no label";
  at(3);
  p->Timer1_Action();
  for (int i = 0; i < ProgressInfoPane::kValues; ++i) EXPECT_EQ(p->shownValue(i), p->value(i)) << i;
  EXPECT_EQ(p->shownValue(7), timeOfDay(start));
  EXPECT_EQ(p->header(3), "d");
}

// The tint moves each second and returns to the same pixels after 18 s. Progress then changes the
// picture apart from the tint.
TEST_F(ProgressWindowPane, TheFramesFollowTheProgressAndTheTintTheClock) {
  auto p = pane(true, 1000);
  at(0);
  p->Timer1_Action();
  ASSERT_NE(p->picture(), nullptr);
  EXPECT_EQ(p->picture()->Width(), 400);
  EXPECT_EQ(p->picture()->Height(), 200);
  const QImage empty = p->picture()->pixels();
  at(1);
  p->Timer1_Action();
  const QImage tintMoved = p->picture()->pixels();
  EXPECT_NE(empty, tintMoved) << "the tint moves on with every second";
  at(18);  // the same mask again, a full turn later
  p->Timer1_Action();
  EXPECT_EQ(p->picture()->pixels(), empty);
  p->mUpdate(1000, "", "", "");
  p->Timer1_Action();
  EXPECT_NE(p->picture()->pixels(), empty) << "a full map differs from an empty one";
}

// Items mode shows plain counts without units. 120 left at 2.5 a second is 48 s, and 2.5 × 60
// gives 150 per minute. mFormat writes whole numbers without separators but groups fractions and
// rounds them to three decimals.
TEST_F(ProgressWindowPane, ItemsModeCountsItems) {
  auto p = pane(false, 150);
  at(0);
  p->mUpdate(20, "", "", "");
  at(5);
  p->mUpdate(25, "", "", "");
  at(10);
  p->mUpdate(30, "", "", "");  // buckets 20, 5, 5: 2.5 items a second
  EXPECT_EQ(p->value(0), "30");
  EXPECT_EQ(p->value(1), "150");
  EXPECT_EQ(p->value(2), "120");
  EXPECT_EQ(p->value(3), "2.5 - (150 per minute)");
  EXPECT_EQ(p->value(4), "00:00:48 (" + timeOfDay(time.now + 48) + ")");
  EXPECT_EQ(p->mFormat(1234567), "1234567");
  EXPECT_EQ(p->mFormat(1234.5678), "1,234.568");
}
