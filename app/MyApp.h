// MyApp: the application object. It runs the program's start-up, follows
// whether the program is in front, does the closing work when the program
// quits (also when a signal asks it to), drops every exception that no
// handler caught, and serves the menu items HelpMenu, AppleAbout,
// HelpVisitWebsite and FileWebCheck whichever window is in front.
#pragma once

#include <QPointer>
#include <QWidget>

#include "framework/Application.h"

class MyApp : public fw::Application {
 public:
  // Obtains the menu bar (building it) and binds the application's handlers.
  // The file types are declared before (FileTypes::_Initialize).
  MyApp(int& argc, char** argv);

  // Raises Event_Open once the event loop runs.
  void OpenWhenTheLoopRuns();

  // Closes the main window, which asks first and closes the others; before
  // there is one, closes every window. A window may refuse, and the program
  // then goes on; else the event loop ends and Event_Close runs on the way out.
  virtual void Quit();
  // A stop signal (SIGTERM, SIGINT, SIGHUP): quits without a question, and
  // no window may refuse.
  void QuitAsked();
  // The quit that a part of the program asks (QCoreApplication::quit: the
  // sign-in given up, no device left) and the one that follows the last
  // window's closing are this program's Quit: the work windows close
  // through their own close, which offers results not yet saved.
  bool event(QEvent* event) override;

  void Event_Open();
  void Event_Activate();
  void Event_Deactivate();
  void Event_Close();
  bool Event_UnhandledException(std::exception_ptr error);

  bool _HelpMenu_Action();
  bool _AppleAbout_Action();
  bool _HelpVisitWebsite_Action();
  bool _FileWebCheck_Action();

  // The main window, once start-up has shown it.
  QWidget* MainWindow() const { return mainWindow_; }

  void onUnhandledException(std::exception_ptr error) override;

 private:
  void ShowMainWindow();

  QPointer<QWidget> mainWindow_;
  bool closed_ = false;
};

// The program's one application object.
MyApp& App();
