/*
 * A self-drawn picture button and its optional push-button twin. Setup must run first: it stores
 * the pictures, labels and strings, links the twin back through canvasbutton, and brings tooltip,
 * title and enabled state into step. Painting goes paintButton, then paintOverlay, then paintTitle
 * on one Graphics. A click travels from mousePressEvent to MouseDown, which may refuse it, then
 * from mouseReleaseEvent to MouseUp, which raises Action; the twin reaches the same Action through
 * DoAction.
 */
#include "app/gCanvasButton.h"

#include <QMouseEvent>

#include <stdexcept>

gCanvasButton::gCanvasButton(QWidget* parent) : fw::Canvas(parent) {
  // Painting is handed to the framework through Paint; nothing is drawn until Setup has given a
  // picture.
  Paint = [this](fw::Graphics& g) { paintButton(g); };
}

void gCanvasButton::Setup(fw::PicturePtr image, fw::PicturePtr mask, fw::PicturePtr overlayImage,
                          fw::PicturePtr overlayMask, const std::string& title,
                          const std::string& text, fw::StaticText* titleLabel,
                          fw::StaticText* textLabel, bool enabled, gCanvasSubButton* sub) {
  button_sub = sub;
  default_text = text;
  default_title = title;
  flag_enabled = enabled;
  // Setup treats the pointer as outside the button, whatever it was before.
  flag_inme = false;
  overlay_image = std::move(overlayImage);
  overlay_mask = std::move(overlayMask);
  picture_image = std::move(image);
  picture_mask = std::move(mask);
  statictext_text = textLabel;
  statictext_title = titleLabel;
  string_text = text;
  string_title = title;

  const QString helpTag = QString::fromStdString(default_text);
  setToolTip(helpTag);
  if (statictext_title) {
    statictext_title->SetText(default_title);
    statictext_title->setEnabled(flag_enabled);
    statictext_title->setToolTip(helpTag);
  }
  if (button_sub) {
    button_sub->canvasbutton = this;
    button_sub->setText(QString::fromStdString(default_title));
    button_sub->setEnabled(flag_enabled);
    button_sub->setToolTip(helpTag);
  }
  update();
}

void gCanvasButton::Disable(bool disable) {
  // Nothing happens when the state already matches, e.g. Disable(true) on a disabled button, so
  // RefreshWindow is raised only on a real change; the text label is never touched here.
  if (flag_enabled != disable) return;
  flag_enabled = !disable;
  if (statictext_title) statictext_title->setEnabled(flag_enabled);
  if (button_sub) button_sub->setEnabled(flag_enabled);
  if (RefreshWindow) RefreshWindow();
}

void gCanvasButton::DoAction() {
  if (Action) Action();
}

void gCanvasButton::paintButton(fw::Graphics& g) {
  if (!picture_image) return;
  const int W = g.Width(), H = g.Height();
  // A zero-sized button would give zero-sized pictures, so nothing is drawn.
  if (W <= 0 || H <= 0) return;
  fw::Picture fill(W, H), stencil(W, H), result(W, H);
  {
    fw::Graphics f = fill.graphics();
    f.setForeColor(flag_enabled ? QColor(0, 0, 0) : QColor(192, 192, 192));
    f.FillRect(0, 0, W, H);
  }
  if (picture_mask)
    fill.maskGraphics().DrawPicture(*picture_mask, 0, 0, W, H, 0, 0, picture_mask->Width(),
                                    picture_mask->Height());
  // The fill, cut to the mask and black or light grey by state, is copied into stencil so that it
  // can serve as result's mask below.
  stencil.graphics().DrawPicture(fill, 0, 0);
  result.graphics().DrawPicture(*picture_image, 0, 0, W, H, 0, 0, picture_image->Width(),
                                picture_image->Height());
  result.maskGraphics().DrawPicture(stencil, 0, 0);
  g.DrawPicture(result, 0, 0);
  paintOverlay(g);
  paintTitle(g);
}

void gCanvasButton::paintOverlay(fw::Graphics& g) {
  if (!overlay_image) return;
  // The overlay takes half the button each way, in the top right corner: a 64 by 48 button gets 32
  // by 24 at (32, 0).
  fw::Picture overlay(g.Width() / 2, g.Height() / 2);
  if (overlay.Width() <= 0 || overlay.Height() <= 0) return;
  if (overlay_mask)
    overlay.maskGraphics().DrawPicture(*overlay_mask, 0, 0, overlay.Width(), overlay.Height(), 0, 0,
                                       overlay_image->Width(), overlay_image->Height());
  overlay.graphics().DrawPicture(*overlay_image, 0, 0, overlay.Width(), overlay.Height(), 0, 0,
                                 overlay_image->Width(), overlay_image->Height());
  g.DrawPicture(overlay, g.Width() - overlay.Width(), 0);
}

void gCanvasButton::paintTitle(fw::Graphics& g) {
  // The title is drawn only when neither a label nor the twin already shows it.
  if (string_title.empty() || statictext_title || button_sub) return;
  g.setForeColor(flag_enabled ? QColor(0, 0, 0) : QColor(128, 128, 128));
  g.setTextFont("SmallSystem");
  g.setTextSize(0);
  const double x = g.Width() / 2.0 - g.StringWidth(string_title) / 2.0;
  // The baseline sits below the middle by half the text height, less 3: a 40-high button with
  // 12-high text draws at 23.
  const double y = g.Height() / 2.0 + g.TextHeight() / 2.0 - 3;
  g.DrawString(string_title, static_cast<int>(x), static_cast<int>(y));
}

bool gCanvasButton::MouseDown(int, int) {
  // The guard comes first: a press on a disabled button that passes it is
  // remembered too.
  const bool passed = lastclick.Pass();
  return flag_enabled && passed;
}

void gCanvasButton::MouseUp(int x, int y) {
  if (!flag_enabled) return;
  // The release must land inside, with the first column and row excluded: on a 50-wide button, x
  // runs from 1 to 49.
  if (x < 1 || x >= width() || y < 1 || y >= height()) return;
  if (statictext_title) statictext_title->SetText(string_title);
  if (statictext_text) statictext_text->SetText(string_text);
  setFocus(Qt::MouseFocusReason);
  if (Action) Action();
}

void gCanvasButton::MouseEnter() {
  if (!flag_enabled) return;
  flag_inme = true;
  if (statictext_title) {
    statictext_title->SetText(string_title);
    statictext_title->repaint();
  }
  if (statictext_text) {
    statictext_text->SetText(string_text);
    statictext_text->repaint();
  }
  setCursor(Qt::PointingHandCursor);
}

void gCanvasButton::MouseExit() {
  if (!flag_enabled) return;
  flag_inme = false;
  if (statictext_title) statictext_title->SetText(string_title);
  if (statictext_text) statictext_text->SetText(string_text);
  unsetCursor();
}

void gCanvasButton::mousePressEvent(QMouseEvent* event) {
  pressAccepted_ = MouseDown(event->position().toPoint().x(), event->position().toPoint().y());
  event->accept();
}

void gCanvasButton::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressAccepted_) return;
  // Cleared before MouseUp, so each accepted press completes at most one click.
  pressAccepted_ = false;
  MouseUp(event->position().toPoint().x(), event->position().toPoint().y());
}

void gCanvasButton::enterEvent(QEnterEvent*) { MouseEnter(); }

void gCanvasButton::leaveEvent(QEvent*) { MouseExit(); }

gCanvasSubButton::gCanvasSubButton(QWidget* parent) : fw::PushButton({}, parent) {
  Action = [this] {
    // canvasbutton is set only by the picture button's Setup, and turns null if that button is
    // destroyed.
    if (!canvasbutton) throw std::logic_error("the companion button stands for no picture button");
    canvasbutton->DoAction();
  };
  setCursor(Qt::PointingHandCursor);
}
