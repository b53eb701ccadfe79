/*
 * Builds the progress sheet and writes the run's values into it. The constructor lays out a grey
 * panel holding labels for bytes, files, total size and bad blocks, an italic status line and a
 * bar, with the Stop button below; each setter then writes into one of those controls. The byte
 * count, file count, bar value and status pass through one UpdateThrottle, each with its own slot,
 * while the bar maximum, total size and bad-block count are written at once. Stop, Escape and the
 * window manager's close all end in PushButton1_Action.
 */
#include "quickrecovery/PellmarProgressWindow.h"

#include "framework/Buttons.h"
#include "framework/Canvas.h"
#include "framework/Containers.h"
#include "framework/Graphics.h"
#include "framework/TextControls.h"
#include "shared/LanguageStrings.h"
#include "shared/StringHelpers.h"

namespace L = gVarnholtLanguageStrings;

namespace {

const QColor kLabelColour(51, 51, 51);
const QColor kPanelColour(230, 230, 230);

}  // namespace

// The throttle reads the time from `clock`; quickrecovery::SteadySeconds is used unless a caller
// passes another.
PellmarProgressWindow::PellmarProgressWindow(quickrecovery::SteadyClock clock)
    : fw::Window(nullptr, false), throttle_(std::move(clock)) {
  setWindowTitle(QString::fromStdString(L::kCaption_Salvage()));
  setWindowFlags(Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setContentSize(kWidth, kHeight);
  // Fixed at the content size just set, so the sheet cannot be resized.
  setFixedSize(size());
  CreateControls();
  // The program quits from here too: the sheet is in front while a run goes on.
  KeepMenuShortcut("FileQuit");
}

// Every label is 20 high, vertically centred, in the small system font and dark grey; the caller
// picks only the horizontal alignment and the style.
fw::StaticText* PellmarProgressWindow::addText(const std::string& text, int left, int top,
                                               int width, Qt::Alignment alignment, bool bold,
                                               bool italic) {
  auto* label = new fw::StaticText;
  label->setFont(fw::Graphics::fontNamed("SmallSystem", 0, bold, italic));
  QPalette colours = label->palette();
  colours.setColor(QPalette::WindowText, kLabelColour);
  label->setPalette(colours);
  label->setAlignment(alignment | Qt::AlignVCenter);
  label->SetText(text);
  place(label, left, top, width, 20);
  return label;
}

void PellmarProgressWindow::CreateControls() {
  Rectangle1 = new fw::Canvas;
  Rectangle1->Paint = [](fw::Graphics& g) {
    g.setForeColor(kPanelColour);
    g.FillRect(0, 0, g.Width(), g.Height());
  };
  place(Rectangle1, 0, 0, 400, 110);

  // The fields start at "-" or "0" until the setters fill them.
  bytecount = addText("-", 10, 10, 90, Qt::AlignLeft);
  StaticText3 = addText(L::kCaption_Files(), 95, 10, 100, Qt::AlignRight, true);
  filecount = addText("0", 205, 10, 100, Qt::AlignLeft);
  maxcount = addText("-", 290, 10, 100, Qt::AlignRight);
  StaticText4 = addText(L::kCaption_BadBlocks(), 10, 35, 185, Qt::AlignRight, true);
  badblockcount = addText("0", 205, 35, 100, Qt::AlignLeft);
  status = addText(L::kCaption_Preparing(), 10, 60, 380, Qt::AlignHCenter, false, true);

  ProgressBar1 = new fw::ProgressBar;
  // The bar starts at 0 of 0 until SetProgressMaximum gives it a range.
  ProgressBar1->SetMaximum(0);
  ProgressBar1->SetValue(0);
  place(ProgressBar1, 10, 85, 380, 12);

  PushButton1 = new fw::PushButton(L::kCaption_Stop());
  PushButton1->setFont(fw::Graphics::fontNamed("SmallSystem", 0));
  PushButton1->setToolTip(QString::fromStdString(L::kText_ButtonCancel()));
  // As the cancel button it also takes Escape; without auto-default, Return does not press it.
  PushButton1->SetCancel(true);
  PushButton1->setAutoDefault(false);
  PushButton1->Action = [this] { PushButton1_Action(); };
  place(PushButton1, 90, 125, 220, 30);
}

// A close from the window manager stops the run just as the button does.
void PellmarProgressWindow::Event_Close() { PushButton1_Action(); }

void PellmarProgressWindow::PushButton1_Action() {
  // The flag makes StopPressed fire once, however many presses and closes arrive.
  if (cancelled) return;
  cancelled = true;
  if (StopPressed) StopPressed();
}

void PellmarProgressWindow::SetByteCount(double bytes) {
  // Zero empties the field at once, without waiting for the throttle.
  if (bytes == 0) {
    bytecount->SetText("");
    return;
  }
  // A value arriving within the second is dropped, not held for later.
  if (!throttle_.due(kByteCountSlot)) return;
  // Shown no higher than the last total: with a total of 1,000,000 bytes, a count of 1,200,000
  // shows as 1,000,000.
  bytecount->SetText(gVarnholtGlobals1::Str_FormatByteCount(bytes > max_ ? max_ : bytes));
}

void PellmarProgressWindow::SetFileCount(int32_t count) {
  if (throttle_.due(kFileCountSlot))
    filecount->SetText(gVarnholtGlobals1::Str_Num(static_cast<double>(count), ",#"));
}

void PellmarProgressWindow::SetProgressMaximum(int32_t maximum) {
  // The bar is touched only when the maximum changes.
  if (ProgressBar1->Maximum() != maximum) ProgressBar1->SetMaximum(maximum);
}

void PellmarProgressWindow::SetProgressValue(int32_t value) {
  if (throttle_.due(kProgressValueSlot)) ProgressBar1->SetValue(value);
}

void PellmarProgressWindow::SetStatus(const std::string& text) {
  if (throttle_.due(kStatusSlot)) status->SetText(text);
}

void PellmarProgressWindow::SetTotalSize(double bytes) {
  // Zero empties the label, but max_ keeps the last non-zero total, which still caps the byte
  // count.
  if (bytes == 0) {
    maxcount->SetText("");
    return;
  }
  maxcount->SetText(gVarnholtGlobals1::Str_FormatByteCount(bytes));
  max_ = bytes;
}

void PellmarProgressWindow::SetBadBlockCount(int32_t count) {
  // Not throttled: every bad-block count is shown as it comes.
  badblockcount->SetText(gVarnholtGlobals1::Str_Num(static_cast<double>(count), "#"));
}
