// gAuthenticateWindow: the modal window in which the user types the
// administrator password when sudo refused the one the program holds.
//
// The window proves the typed password itself: each OK starts a fresh bash
// on a terminal of its own (so nothing an earlier try printed can be taken for
// this one's answer) and runs sudo there. Constructing the window shows it
// modally; it returns when the window has closed. Then `result` tells
// whether sudo accepted the password, which gVarnholtGlobals1::gRootPass
// then holds; after a refusal gRootPass holds the no-password marker.
//
// Cancel and Escape cancel: `result` false, gDoQuit set, the shell ended, and
// the window closes 100 ms later. The close box and File > Close (Ctrl+W; the
// window shows no menu bar) give up without quitting: the shell ends, `result` is false and gDoQuit
// stays as it was, so the caller gives up its shell and the program goes on. An account that may
// not use sudo is told so, and quits as Cancel does.
#pragma once

#include <QPointer>
#include <array>
#include <string>

#include "framework/Canvas.h"
#include "framework/InteractiveShell.h"
#include "framework/TextControls.h"
#include "framework/Timer.h"
#include "framework/Window.h"
#include "privileged/ShellOutputLines.h"

class QLineEdit;
class QPushButton;

class gAuthenticateWindow : public fw::Window {
 public:
  // `showing`, when given, points at the window while it shows (it clears
  // itself when the window goes): whoever holds it may close the window early,
  // which gives up as the close box does.
  explicit gAuthenticateWindow(QPointer<gAuthenticateWindow>* showing = nullptr);

  // True once sudo has accepted the typed password.
  bool result = false;

  fw::Canvas* Canvas1 = nullptr;
  std::array<QLineEdit*, 2> efield{};   // 0: the login name, 1: the password
  std::array<fw::StaticText*, 3> st{};  // 0: the message, 1 and 2: the field labels
  std::array<QPushButton*, 2> pb{};     // 0: Cancel, 1: OK
  fw::Timer Timer1;                     // the clean-up, once, 100 ms after it is armed
  fw::InteractiveShell ShellClass1;     // the bash in which sudo checks the password

  // The line that asks sudo: it prints AUTHENTICATED only when sudo accepted
  // the password, and RETRY in either case.
  static std::string ProbeLine();

 protected:
  bool Event_KeyDown(int key) override;
  bool Event_CancelClose() override;

 private:
  void Layout();
  void CreateControls();
  void AddMenuHandlers();
  void Canvas1_Paint(fw::Graphics& g);
  void pb_Action(int index);
  void Timer1_Action();
  void ShellClass1_DataAvailable();

  void startProbe();
  void applyRules(const std::string& field);
  void refused(const char* logText);
  void endProbe();
  void enableButtons(bool enabled);

  privileged::ShellOutputLines buffer_;
  bool probing_ = false;   // a probe runs and its output is read
  bool answered_ = false;  // this probe's prompt has had its one answer
  bool cleanedUp_ = false;
};
