/*
 * Puts the message box behind the Global_Dialog calls. Each call first asks the test seam; only
 * when no answer is queued does it build a gDialogWindow with a height from DialogHeight, wait for
 * the dialog turn and show it modally, then read `result` or `choice`.
 */
#include "shared/DialogFunctions.h"

#include <QImage>

#include <cmath>
#include <cstdint>

#include "framework/DialogSeam.h"
#include "framework/DialogTurn.h"
#include "framework/Graphics.h"
#include "base/Text.h"
#include "shared/DialogWindow.h"
#include "shared/LanguageStrings.h"
#include "shared/Preferences.h"

namespace gDialogFunctions {

namespace {

constexpr double kTextWidth = 280.0;  // width of the message's text area
constexpr double kLineHeight = 20.0;

}  // namespace

int DialogHeightForWidth(double messageWidth) {
  // A width of 600 gives ceil(600 / 280) = 3 lines, so 3 * 20 + 220 = 280; a width of 0 gives 0
  // lines and the base height of 220.
  const double lines = std::ceil(messageWidth / kTextWidth);
  return static_cast<int32_t>(lines * kLineHeight + gDialogWindow::kHeight);
}

int DialogHeight(const std::string& message) {
  // The image only gives Graphics a surface to measure text on; nothing drawn on it is used.
  QImage scratch(gDialogWindow::kWidth, 205, QImage::Format_RGB32);
  fw::Graphics g(&scratch);
  g.setTextFont("SmallSystem");
  g.setTextSize(0);
  return DialogHeightForWidth(g.StringWidth(message));
}

namespace {

// Shows the box once it has the turn; false when the program ends first.
bool showInTurn(gDialogWindow& window) {
  fw::DialogTurn turn;
  // Without the turn the box is never shown, and callers return the Cancel answer: false, or 2.
  if (!turn.Taken()) return false;
  turn.ReleaseWhenClosed(window);
  window.ShowModal();
  return true;
}

}  // namespace

bool Global_Dialog(const std::string& message, const std::string& caption1,
                   const std::string& caption2, Tone tone) {
  // A test's answer is the caption of the button it presses; Cancel is Escape.
  if (const auto answer = fw::DialogSeam::take(fw::DialogKind::Message, message))
    return answer->has_value() && tovrin::eqNoCase(**answer, caption1);
  gDialogWindow window(
      message, DialogHeight(message), caption1, caption2, {},
      tone == Tone::WentWell ? gDialogWindow::kInformationPicture : gDialogWindow::kCautionPicture);
  return showInTurn(window) && window.result;
}

int Global_Dialog(const std::string& message, const std::string& caption1,
                  const std::string& caption2, const std::string& caption3) {
  if (const auto answer = fw::DialogSeam::take(fw::DialogKind::Message, message)) {
    // Any other answer, caption2 or Escape among them, gives 2, the same as the middle button.
    if (answer->has_value() && tovrin::eqNoCase(**answer, caption1)) return 1;
    if (answer->has_value() && tovrin::eqNoCase(**answer, caption3)) return 3;
    return 2;
  }
  gDialogWindow window(message, DialogHeight(message), caption1, caption2, caption3);
  return showInTurn(window) ? window.choice : 2;
}

bool Global_Dialog(const std::string& message, Tone tone) {
  const std::string ok = gVarnholtLanguageStrings::kCaption_OK();
  // Using OK as caption2 makes the window hide its left button, so only one button is shown.
  return Global_Dialog(message, ok, ok, tone);
}

void ReportPreferencesFailures() {
  // Each failure appears as a one-button box with the caution picture.
  PreferencesModule1::SetFailureReporter(
      [](const std::string& message) { Global_Dialog(message); });
}

}  // namespace gDialogFunctions
