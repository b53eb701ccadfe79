// PellmarProgressWindow: the sheet that hangs over a quick-recovery window
// while a run goes on. It holds no logic of the run: the window pushes values
// into it and hears of the Stop button through StopPressed.
//
// SetByteCount, SetFileCount, SetProgressValue and SetStatus show a value at
// most once a second each (UpdateThrottle); the values in between are
// dropped. SetByteCount(0) empties its field at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/Window.h"
#include "quickrecovery/UpdateThrottle.h"

namespace fw {
class Canvas;
class ProgressBar;
class PushButton;
class StaticText;
}  // namespace fw

class PellmarProgressWindow : public fw::Window {
 public:
  static constexpr int kWidth = 400, kHeight = 170;

  explicit PellmarProgressWindow(quickrecovery::SteadyClock clock = quickrecovery::SteadySeconds);

  // Set by the Stop button (or Escape, or closing the sheet through the
  // window manager); never set back.
  bool cancelled = false;
  // Called once when Stop is pressed, after `cancelled` is set. The owner
  // clears it before it closes the sheet itself.
  std::function<void()> StopPressed;

  void SetByteCount(double bytes);
  void SetFileCount(int32_t count);
  void SetProgressMaximum(int32_t maximum);
  void SetProgressValue(int32_t value);
  void SetStatus(const std::string& text);
  void SetTotalSize(double bytes);
  void SetBadBlockCount(int32_t count);

  // The controls, as the layout names them.
  fw::Canvas* Rectangle1 = nullptr;
  fw::StaticText* bytecount = nullptr;
  fw::StaticText* StaticText3 = nullptr;
  fw::StaticText* filecount = nullptr;
  fw::StaticText* maxcount = nullptr;
  fw::StaticText* StaticText4 = nullptr;
  fw::StaticText* badblockcount = nullptr;
  fw::StaticText* status = nullptr;
  fw::ProgressBar* ProgressBar1 = nullptr;
  fw::PushButton* PushButton1 = nullptr;

 private:
  // Throttle slots, one per throttled field.
  enum Slot { kFileCountSlot = 0, kProgressValueSlot = 2, kStatusSlot = 3, kByteCountSlot = 4 };

  // Closed by the user (the window manager's close): the run stops.
  void Event_Close() override;
  void CreateControls();
  fw::StaticText* addText(const std::string& text, int left, int top, int width,
                          Qt::Alignment alignment, bool bold = false, bool italic = false);
  void PushButton1_Action();

  double max_ = 0;  // the last non-zero total size
  quickrecovery::UpdateThrottle throttle_;
};
