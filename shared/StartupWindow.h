// gStartupWindow: the splash window at start-up and the About box afterwards.
//
// It shows no menu bar. It closes on any key press (a modifier alone is
// none), a click on it, File > Close (Ctrl+W), or, while start-up runs, by itself 3 s after it was
// built. Holding Control and Shift while it opens asks one second later for a
// log file: the log then goes to that file, or to the log window when the
// choice is cancelled.
#pragma once

#include <QPointer>

#include "framework/Canvas.h"
#include "framework/TextControls.h"
#include "framework/Timer.h"
#include "framework/Window.h"

class gStartupWindow : public fw::Window {
 public:
  static constexpr int kWidth = 600;
  static constexpr int kHeight = 250;

  // The implicit instance: the open window, or a new one. Closing the window
  // destroys it; the next call builds a fresh one.
  static gStartupWindow& Instance();
  static bool IsOpen();

  fw::Canvas* Canvas1 = nullptr;
  fw::StaticText* StaticText1 = nullptr;
  fw::StaticText* StaticText2 = nullptr;
  fw::StaticText* StaticText3 = nullptr;
  fw::Timer Timer1;  // closes the splash 3 s after the window was built
  fw::Timer Timer2;  // the log-file choice, armed by the diagnostic keys
  fw::Canvas* Canvas2 = nullptr;
  fw::Canvas* Canvas3 = nullptr;

 protected:
  void Event_Open() override;
  void Event_Close() override;
  bool Event_KeyDown(int key) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  gStartupWindow();
  void CreateControls();
  void AddMenuHandlers();
  void Timer1_Action();
  static void Timer2_Action();
  void Canvas1_Paint(fw::Graphics& g);

  static QPointer<gStartupWindow> instance_;
};
