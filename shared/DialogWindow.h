// gDialogWindow: the program's modal message box. Its picture at the top
// (the caution picture "iconaction", or the information picture for an
// ending that went well), the message centred below it, the default button on the right and the
// other button on the left (left out when its caption is the OK caption).
// Return, Enter and the right button close it with `result` true; Escape,
// the left button and File > Close (Ctrl+W, a window action: the box shows
// no menu bar) with `result` false. Edit > Copy (Ctrl+C) puts the message's
// text on the clipboard, one line a line.
// With a third caption it has three narrower buttons: the third on the left,
// the second in the middle; Escape and Close then press the middle one.
// When another window takes the front, the box comes back in front once,
// unless another modal window stands above it.
// Made only by gDialogFunctions::Global_Dialog, which sizes it to the message.
#pragma once

#include <array>
#include <string>

#include "framework/Canvas.h"
#include "framework/TextControls.h"
#include "framework/Window.h"

class QPushButton;

class gDialogWindow : public fw::Window {
 public:
  // Designed size; the height grows with the message.
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 220;

  // The pictures it can show, each with its mask ("<name>mask").
  static constexpr const char* kCautionPicture = "iconaction";
  static constexpr const char* kInformationPicture = "iconinformation";

  gDialogWindow(const std::string& message, int height, const std::string& caption1,
                const std::string& caption2, const std::string& caption3 = {},
                const char* picture = kCautionPicture);

  const char* PictureName() const { return picture_; }

  bool result = false;
  int choice = 0;  // 1 the right button, 2 the other (middle) one, 3 the left one of three

  fw::StaticText* StaticText1 = nullptr;
  fw::Canvas* Canvas1 = nullptr;
  // index 1: default (right), index 0: other (left, or middle of three), index 2: left of three
  std::array<QPushButton*, 3> PushButton3{};

 protected:
  bool Event_KeyDown(int key) override;
  void Event_Deactivate() override;
  void Event_Resized() override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  void Canvas1_Paint(fw::Graphics& g);
  void PushButton3_Action(int index);
  void AddMenuHandlers();
  void closeWith(int chosen);

  const char* picture_;
  bool comingForward_ = false;  // a bring-forward is queued
};
