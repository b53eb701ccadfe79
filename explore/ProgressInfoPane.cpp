/*
 * Builds the progress pane's widgets and turns the job's figures into display text. mSetup fixes
 * the mode, the total and the captions, and loads the frame and mask pictures. mUpdate stores the
 * amount done, feeds the weighted average and computes the eight value texts into pDataStrings
 * without touching any label. The repeating timer then copies those texts into the labels, sets
 * the bar from pTotalDone and composes the picture that the canvas paints. ShowRowText is the one
 * path that writes a label at once, and all clock times come from the injected clock.
 */
#include "explore/ProgressInfoPane.h"

#include "framework/Graphics.h"
#include "base/Text.h"
#include "shared/LanguageStrings.h"
#include "shared/StringHelpers.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <cstdio>

namespace explore {

namespace {

namespace G = gVarnholtGlobals1;
namespace L = gVarnholtLanguageStrings;

constexpr int kTickMs = 1000;
// Colour drawn over the frame through the current mask.
const QColor kTint(40, 40, 20);
const QColor kValueColour(51, 51, 51);
// A time left beyond this (about 31,700 years) has no useful clock time.
constexpr double kLongestTimeLeft = 1e12;

// The time of day of a wall-clock time, in the system's long time format.
std::string timeOfDay(double secondsSinceEpoch) {
  // floor rather than truncation, so times before the epoch also round down to the millisecond.
  const auto when =
      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(secondsSinceEpoch * 1000)));
  return QLocale().toString(when.time(), QLocale::LongFormat).toStdString();
}

QString pictureName(const char* stem, int index) {
  // The index is padded to two digits with zeros: index 3 gives "progressimage03.tif".
  return QString("%1%2.tif").arg(stem).arg(index, 2, 10, QChar('0'));
}

fw::StaticText* label(QWidget* parent, int left, int top, int width, int height,
                      Qt::Alignment alignment, bool bold, QColor colour) {
  auto* text = new fw::StaticText(parent);
  text->setGeometry(left, top, width, height);
  // Every label is centred vertically, whatever horizontal alignment the caller asks for.
  text->setAlignment(alignment | Qt::AlignVCenter);
  text->setFont(fw::Graphics::fontNamed("SmallSystem", 0, bold));
  QPalette palette = text->palette();
  palette.setColor(QPalette::WindowText, colour);
  text->setPalette(palette);
  return text;
}

}  // namespace

// pAverager is built from clock_ after the moved-in clock is stored, which works because clock_ is
// declared before pAverager and members initialise in declaration order.
ProgressInfoPane::ProgressInfoPane(QWidget* parent, WallClock clock)
    : QWidget(parent),
      clock_(std::move(clock)),
      pAverager(std::make_unique<WeightedAverage>(clock_)) {
  resize(kWidth, kHeight);
  setAutoFillBackground(true);
  // Rows are 20 pixels apart from y = 10, so row 6 ends at 150, where the full-width, word-wrapped
  // status line (cData[7]) begins.
  for (int i = 0; i < 7; ++i) {
    cHeader[static_cast<size_t>(i)] =
        label(this, 5, 10 + 20 * i, 190, 20, Qt::AlignRight, true, Qt::black);
    cData[static_cast<size_t>(i)] =
        label(this, 205, 10 + 20 * i, 190, 20, Qt::AlignLeft, false, kValueColour);
  }
  cData[7] = label(this, 5, 150, 390, 30, Qt::AlignHCenter, false, Qt::black);
  cData[7]->setWordWrap(true);
  // The bar sits under the status line at 180, and the canvas fills the remaining 200 pixels of
  // the pane's 400.
  cProgressBar = new fw::ProgressBar(this);
  cProgressBar->setGeometry(5, 180, 390, 20);
  cProgressBar->SetMaximum(100);
  cProgressBar->SetValue(0);
  cProgressBar->setTextVisible(false);
  cCanvas = new fw::Canvas(this);
  cCanvas->setGeometry(0, 200, kPictureWidth, kPictureHeight);
  cCanvas->Paint = [this](fw::Graphics& g) { cCanvas_Paint(g); };
  // The timer repeats every kTickMs until Stop switches it off.
  Timer1.OnAction([this] { Timer1_Action(); });
  Timer1.SetPeriod(kTickMs);
  Timer1.SetMode(fw::TimerMode::Multiple);
}

void ProgressInfoPane::mSetup(bool bytesMode, uint64_t totalSize,
                              const std::array<std::string, 7>& headers) {
  pData = bytesMode;
  pTotalSize = totalSize;
  for (size_t i = 0; i < headers.size(); ++i) cHeader[i]->SetText(headers[i]);
  // Cleared first, so a second mSetup replaces the pictures rather than appending. pImages always
  // ends with kFrames entries, which Timer1_Action indexes by frameIndex_, though an entry may be
  // null if the store lacks the picture.
  pImages.clear();
  pMasks.clear();
  for (int i = 0; i < kFrames; ++i)
    pImages.push_back(fw::PictureStore::get(pictureName("progressimage", i)));
  for (int i = 0; i < kMasks; ++i)
    pMasks.push_back(fw::PictureStore::get(pictureName("progressmask", i)));
}

std::string ProgressInfoPane::mFormat(double amount) const {
  if (pData) return G::Str_FormatByteCount(amount);
  // In items mode, a fractional amount such as a rate of 2.5 items a second takes the decimal
  // pattern, while a whole count uses the plain format.
  if (amount != std::floor(amount)) return G::Str_Format(amount, ",#.###");
  return G::Str_Format(amount);
}

std::string ProgressInfoPane::perMinuteText(double rate) const {
  // Items per minute are a count of items, not of bytes.
  const std::string perMinute =
      pData ? G::Str_FormatByteCount(rate * 60) : G::Str_Format(rate * 60, ",#.###");
  return tovrin::ReplaceAll(L::KCaption_PerMinute(), "ZZ", perMinute);
}

// "HH:MM:SS (end)", or empty while the rate gives no finite time.
std::string ProgressInfoPane::timeLeftText(double now, double rate) const {
  // The negated test also rejects NaN and a zero rate.
  if (!(rate > 0)) return "";
  // Cannot underflow, because mUpdate keeps pTotalDone at most pTotalSize. For example, 1000 left
  // at 4 a second gives 250 s, shown as "00:04:10".
  const double left = static_cast<double>(pTotalSize - pTotalDone) / rate;
  // Infinite or enormous times show nothing rather than overflowing the cast below.
  if (!std::isfinite(left) || left >= kLongestTimeLeft) return "";
  const auto seconds = static_cast<uint64_t>(left);
  char clock[64];
  // Hours do not wrap at 24: 90000 s is shown as "25:00:00".
  std::snprintf(clock, sizeof clock, "%02llu:%02llu:%02llu",
                static_cast<unsigned long long>(seconds / 3600),
                static_cast<unsigned long long>(seconds / 60 % 60),
                static_cast<unsigned long long>(seconds % 60));
  return std::string(clock) + " (" + timeOfDay(now + left) + ")";
}

void ProgressInfoPane::mUpdate(uint64_t done, const std::string& text5, const std::string& text6,
                               const std::string& text7) {
  const double now = clock_();
  // A done of 120 against a total of 100 is taken as 100, so the remaining row shows 0.
  if (done > pTotalSize) done = pTotalSize;
  pTotalDone = done;
  // The averager receives the cumulative amount; its value is used as the per-second rate below.
  pAverager->AddValue(static_cast<double>(done));
  pDataStrings[0] = mFormat(static_cast<double>(done));
  // With a total of 0, rows 1 to 4 keep whatever they held before, which is empty unless set
  // earlier.
  if (pTotalSize > 0) {
    const double rate = pAverager->mGetValue();
    pDataStrings[1] = mFormat(static_cast<double>(pTotalSize));
    pDataStrings[2] = mFormat(static_cast<double>(pTotalSize - done));
    pDataStrings[3] = G::Str_Hyphenate(mFormat(rate), "(" + perMinuteText(rate) + ")");
    pDataStrings[4] = timeLeftText(now, rate);
  }
  pDataStrings[5] = text5;
  pDataStrings[6] = text6;
  // An empty status line shows the time of day of this update.
  pDataStrings[7] = text7.empty() ? timeOfDay(now) : text7;
}

void ProgressInfoPane::ShowRowText(int row, const std::string& text) {
  // Only rows 5 and 6 can be set this way; any other row number is ignored.
  if (row != 5 && row != 6) return;
  // The stored text is written too, so the next tick does not put the old text back.
  pDataStrings[static_cast<size_t>(row)] = text;
  cData[static_cast<size_t>(row)]->SetText(text);
}

void ProgressInfoPane::Timer1_Action() {
  const double now = clock_();
  // Example: 37 done of 100 gives 37 %, and frameIndex_ = min(28, floor(37 × 29 / 100)) = 10. At
  // 100 %, 29 is clamped to the last frame, 28.
  const double percent =
      pTotalSize != 0 ? static_cast<double>(pTotalDone) * 100 / static_cast<double>(pTotalSize) : 0;
  cProgressBar->SetMaximum(100);
  cProgressBar->SetValue(static_cast<int>(percent));
  frameIndex_ = std::min(kFrames - 1, static_cast<int>(percent * kFrames / 100));

  // A fresh picture is made each tick and then swapped into pImage, which cCanvas_Paint reads.
  auto composite = std::make_shared<fw::Picture>(kPictureWidth, kPictureHeight);
  // Nothing is drawn if mSetup was never called or the frame is missing.
  if (const fw::PicturePtr& frame =
          pImages.empty() ? nullptr : pImages[static_cast<size_t>(frameIndex_)])
    composite->graphics().DrawPicture(*frame, 0, 0);
  // Whole seconds of the clock, modulo kMasks, with negative times treated as 0: now = 1000.7
  // gives mask 1000 % 18 = 10.
  const auto maskIndex = static_cast<size_t>(static_cast<uint64_t>(std::max(0.0, now)) % kMasks);
  if (maskIndex < pMasks.size() && pMasks[maskIndex]) {
    fw::Picture tint(kPictureWidth, kPictureHeight);
    tint.pixels().fill(kTint);
    // The mask picture's pixels become the tint's mask, so the tint darkens the frame only where
    // the mask allows.
    tint.Mask() = pMasks[maskIndex]->pixels();
    composite->graphics().DrawPicture(tint, 0, 0);
  }
  pImage = composite;

  // Copies all eight texts, including any that mUpdate computed since the last tick.
  for (size_t i = 0; i < cData.size(); ++i) cData[i]->SetText(pDataStrings[i]);
  cCanvas->update();
}

void ProgressInfoPane::cCanvas_Paint(fw::Graphics& g) {
  // Before the first tick, pImage is null, so a copy of frame 0 from the store is shown. If that
  // picture is missing too, nothing is painted.
  if (!pImage) {
    const fw::PicturePtr first = fw::PictureStore::get(pictureName("progressimage", 0));
    if (!first) return;
    pImage = std::make_shared<fw::Picture>(*first);
  }
  g.DrawPicture(*pImage, 0, 0);
}

// refreshing() reports false from here on.
void ProgressInfoPane::Stop() { Timer1.SetMode(fw::TimerMode::Off); }

std::string ProgressInfoPane::shownValue(int i) const {
  // The label's text, which can lag value(i) until the next tick.
  return cData[static_cast<size_t>(i)]->Text();
}

std::string ProgressInfoPane::header(int i) const {
  return cHeader[static_cast<size_t>(i)]->Text();
}

int ProgressInfoPane::barValue() const { return cProgressBar->Value(); }

}  // namespace explore
