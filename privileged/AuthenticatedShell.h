// gAuthenticatedShell: bash on a pseudo-terminal that runs its owner's
// command lines as administrator through sudo.
//
// The owner appends command lines to `commandslist` and calls Initialise.
// The shell first proves that sudo accepts the administrator password
// (gVarnholtGlobals1::gRootPass); when sudo refuses it, or no password is
// known yet, the password window gAuthenticateWindow asks the user. Then it
// sends the queued lines one at a time, each followed by a marker echo that
// releases the next, and hands every other output line to its owner
// (GotLine). KillYourself ends it with signals.
//
// The password window is modal: while it shows, the program may end the
// shell (KillYourself) or delete it (its window closes in a quit). Either
// closes the password window, and the shell's dialogue goes no further.
//
// The password is written only in answer to a "Password:" prompt that is
// waiting (sudo printed it and nothing has come since), once per prompt. It
// is never logged and never reaches GotLine.
//
// sudo's refusal while the shell signs in means the account may not work as
// administrator at all: the user is told so and the program quits (the quit
// the application asks through its windows). A refusal after the sign-in
// concerns one command: sudo ends it, the shell goes on with the next one,
// and the owner learns of it through Refused.
//
// Events: GotLine(line) with the line's white space trimmed at both ends;
// Done when the queue has run out (the closing line was sent), when bash has
// ended or when the shell was killed; ReadyToStart when sudo accepted the
// password and nothing was queued (the shell then stays signed in, idle,
// until a line is written or a queue is started); Refused(line) with sudo's
// words, trimmed, when its rules refused a command after the sign-in.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/InteractiveShell.h"
#include "privileged/ShellOutputLines.h"

class gAuthenticateWindow;

class gAuthenticatedShell : public fw::InteractiveShell {
 public:
  gAuthenticatedShell();
  ~gAuthenticatedShell() override;

  // Command lines waiting to be sent; the owner appends, the shell takes the first.
  std::vector<std::string> commandslist;
  // When set, the closing line also drops the sudo ticket (gSudoKill).
  bool KillWhenDone = false;
  // sudo accepted the password, or a refusal already asked the window.
  bool passaccepted = false;
  // True while KillYourself is at work; passes of ProcessData then return at once.
  bool killing = false;
  // The shell gave up authenticating.
  bool failed = false;
  // A password window opened by this shell is showing; output is held back meanwhile.
  bool opendialog = false;

  // Starts bash when it is not running, then writes the empty prompt and the
  // probe. A shell signed in and idle (SignedInIdle) sends its first queued
  // command at once instead: sudo accepted the password a moment ago. A
  // shell still signing in (SigningIn) writes nothing more: its queue runs
  // as soon as sudo accepts.
  void Initialise();
  // sudo accepted the password, nothing was queued, and nothing has been
  // written or run since: bash waits for a command.
  bool SignedInIdle() const { return signedInIdle_ && IsRunning() && !killing; }
  // The probe is written and sudo has not accepted yet; no command has run.
  bool SigningIn() const { return signingIn_ && IsRunning() && !killing; }
  // Signs in ahead of the owner's queue, so that a later Initialise need not
  // wait for sudo: Initialise with nothing queued; nothing when bash runs.
  void SignInAhead() {
    if (!IsRunning()) Initialise();
  }
  // Signed in and idle, or still signing in: nothing has run on the shell,
  // and a queue started now runs on it once sudo has accepted.
  bool ReadyForAQueue() const { return SignedInIdle() || SigningIn(); }
  // True when the first occurrence of `marker` in `line` begins at its first
  // or second byte (the second admits the line feed of a CR LF line end).
  static bool CheckLine(std::string_view line, std::string_view marker);
  // Ends the shell; `reason` goes into the log. Raises Done, also when a
  // kill is already under way.
  void KillYourself(const std::string& reason);
  // Writes "echo DONEXT", which releases the next queued command.
  void Tickle();
  // Writes one line to the tool that reads the terminal, checked at this
  // moment: a text with a control byte, or too long for the terminal's line
  // (privileged::FitsTerminalLine), is not written at all and gives false,
  // as does a shell that is not running. The owner then ends its run.
  bool WriteLine(std::string_view text);
  // One pass over the output received.
  void ProcessData();

  void OnGotLine(std::function<void(const std::string&)> handler) { gotLine_ = std::move(handler); }
  void OnDone(std::function<void()> handler) { done_ = std::move(handler); }
  void OnReadyToStart(std::function<void()> handler) { readyToStart_ = std::move(handler); }
  void OnRefused(std::function<void(const std::string&)> handler) { refused_ = std::move(handler); }

  // The probe lines: after "sudo true" succeeded, bash itself prints the
  // markers, so that nothing is written while sudo still owns the terminal.
  static std::string ProbeLine();

 protected:
  void Event_DataAvailable() override;
  void Event_Completed() override;

  // Every byte of the shell's own dialogue with bash and sudo goes through here.
  virtual bool Send(std::string_view bytes);

 private:
  void applyRules(const std::string& line);
  void answerPrompt();
  bool promptStillWaiting();
  // Asks the password window. True when it proved a password, which is then
  // in gRootPass. False otherwise: the shell has ended (Done was raised) or
  // has been deleted meanwhile, and the caller touches nothing more.
  bool requestPassword(const std::string& reason);
  bool askForPassword();
  void closePasswordWindow();
  void sendNextCommand();
  void finishQueue();
  void refuseNoAdmin();
  void quitWhenAsked();
  void raiseDone();

  privileged::ShellOutputLines buffer_;
  QPointer<gAuthenticateWindow> passwordWindow_;  // while it shows
  bool signedInIdle_ = false;
  bool signingIn_ = false;
  std::function<void(const std::string&)> gotLine_;
  std::function<void()> done_;
  std::function<void()> readyToStart_;
  std::function<void(const std::string&)> refused_;
};
