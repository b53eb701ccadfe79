// gCanvasButton: a button the program draws itself. Its picture is shown
// through its mask, stretched to the button, at about a quarter of its
// strength while the button is disabled; an optional overlay sits in the top
// right corner and an optional title in the middle. The pointer turns into a
// pointing hand over it. A press within a second of the last press that
// passed is refused (RepeatGuard); a press and a release inside the button
// raise Action. The button keeps its own enabled state (flag_enabled); the
// control's own enabled state is not used. It can keep a title label, a text
// label and a companion push button (gCanvasSubButton) in step with itself.
#pragma once

#include <QPointer>

#include <functional>
#include <string>

#include "app/RepeatGuard.h"
#include "framework/Buttons.h"
#include "framework/Canvas.h"
#include "framework/Picture.h"
#include "framework/TextControls.h"

class gCanvasSubButton;

class gCanvasButton : public fw::Canvas {
 public:
  explicit gCanvasButton(QWidget* parent = nullptr);

  fw::PicturePtr picture_image;
  fw::PicturePtr picture_mask;
  bool flag_enabled = false;
  QPointer<fw::StaticText> statictext_title;
  QPointer<fw::StaticText> statictext_text;
  std::string default_title;
  std::string default_text;
  bool flag_inme = false;
  fw::PicturePtr overlay_image;
  fw::PicturePtr overlay_mask;
  QPointer<gCanvasSubButton> button_sub;
  std::string string_title;
  std::string string_text;
  RepeatGuard lastclick;

  // Raised by a completed click and by DoAction.
  std::function<void()> Action;
  // Raised when the enabled state changed: the window should repaint itself.
  std::function<void()> RefreshWindow;

  void Setup(fw::PicturePtr image, fw::PicturePtr mask, fw::PicturePtr overlayImage,
             fw::PicturePtr overlayMask, const std::string& title, const std::string& text,
             fw::StaticText* titleLabel, fw::StaticText* textLabel, bool enabled,
             gCanvasSubButton* sub);
  void Disable(bool disable);
  void DoAction();

  // The framework's mouse events, coordinates relative to the button. A
  // press that MouseDown refuses gets no MouseUp.
  bool MouseDown(int x, int y);
  void MouseUp(int x, int y);
  void MouseEnter();
  void MouseExit();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void paintButton(fw::Graphics& g);
  void paintOverlay(fw::Graphics& g);
  void paintTitle(fw::Graphics& g);
  bool pressAccepted_ = false;
};

// A push button that stands for a picture button: pressing it is a click on
// that button.
class gCanvasSubButton : public fw::PushButton {
 public:
  explicit gCanvasSubButton(QWidget* parent = nullptr);
  QPointer<gCanvasButton> canvasbutton;
};
