// The inside of the progress window: seven rows of a caption and a value, a
// status line, a progress bar and an animated picture, 400 x 400 pixels.
//
// The job's figures come in through mUpdate, which only computes the value
// texts; a timer copies them into the labels, sets the bar and composes the
// picture once a second, however often the job updates. Amounts are bytes
// in bytes mode, numbers of items otherwise.
//
// The picture is one of 29 frames that follow the progress from 0 % to
// 100 %, darkened by a tint through one of 18 masks that moves on with every
// second of the clock.
#pragma once

#include "framework/Canvas.h"
#include "framework/Containers.h"
#include "framework/Picture.h"
#include "framework/TextControls.h"
#include "framework/Timer.h"
#include "explore/WallClock.h"
#include "explore/WeightedAverage.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace explore {

class ProgressInfoPane : public QWidget {
 public:
  static constexpr int kWidth = 400, kHeight = 400;
  static constexpr int kPictureWidth = 400, kPictureHeight = 200;
  static constexpr int kFrames = 29, kMasks = 18;
  static constexpr int kValues = 8;

  explicit ProgressInfoPane(QWidget* parent = nullptr, WallClock clock = SystemWallClock);

  // Bytes mode or items mode, the job's total, and the captions of rows 0 to 6.
  void mSetup(bool bytesMode, uint64_t totalSize, const std::array<std::string, 7>& headers);
  // The amount done (taken as the total when above it) and the texts of rows
  // 5 and 6 and the status line; an empty status shows the update's clock time.
  void mUpdate(uint64_t done, const std::string& text5, const std::string& text6,
               const std::string& text7);
  // One amount as text: a byte count, or a number of items.
  std::string mFormat(double amount) const;
  // The text of row 5 or 6, shown at once: a figure the job's window shows
  // beside it (its count of found files) then never disagrees with it.
  void ShowRowText(int row, const std::string& text);

  // The once-a-second refresh; the pane's timer calls it.
  void Timer1_Action();
  // Stops the refresh for good (the window is closing).
  void Stop();
  bool refreshing() const { return Timer1.Mode() != fw::TimerMode::Off; }

  // What the display shows, for the window's owner and for tests.
  const std::string& value(int i) const { return pDataStrings[static_cast<size_t>(i)]; }
  std::string shownValue(int i) const;
  std::string header(int i) const;
  int barValue() const;
  int frameIndex() const { return frameIndex_; }
  const fw::Picture* picture() const { return pImage.get(); }
  uint64_t totalDone() const { return pTotalDone; }
  const WeightedAverage& averager() const { return *pAverager; }

 private:
  void cCanvas_Paint(fw::Graphics& g);
  std::string perMinuteText(double rate) const;
  std::string timeLeftText(double now, double rate) const;

  WallClock clock_;
  std::unique_ptr<WeightedAverage> pAverager;
  bool pData = true;
  uint64_t pTotalSize = 0;
  uint64_t pTotalDone = 0;
  std::array<std::string, kValues> pDataStrings;
  std::vector<fw::PicturePtr> pImages;
  std::vector<fw::PicturePtr> pMasks;
  std::shared_ptr<fw::Picture> pImage;
  int frameIndex_ = 0;

  std::array<fw::StaticText*, 7> cHeader{};
  std::array<fw::StaticText*, kValues> cData{};
  fw::ProgressBar* cProgressBar = nullptr;
  fw::Canvas* cCanvas = nullptr;
  fw::Timer Timer1;
};

}  // namespace explore
