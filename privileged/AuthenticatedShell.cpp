#include "privileged/AuthenticatedShell.h"

#include <QCoreApplication>

#include "base/Text.h"
#include "privileged/AdminRefusal.h"
#include "privileged/AuthenticateWindow.h"
#include "privileged/FixedEnvironment.h"
#include "privileged/TerminalLine.h"
#include "shared/DialogFunctions.h"
#include "shared/LanguageStrings.h"
#include "shared/LogModule.h"
#include "shared/ProgramState.h"

using namespace gVarnholtGlobals1;

namespace {

constexpr std::string_view kAuthenticated = "AUTHENTICATED";
constexpr std::string_view kAuthentikill = "AUTHENTIKILL";
constexpr std::string_view kDoNext = "DONEXT";
constexpr std::string_view kSorry = "Sorry, try again.";
// The probe's markers after sudo accepted (or, on a boot CD, without sudo).
constexpr std::string_view kProbeMarkers =
    "echo AUTHENTICATED ; sudo -k ; echo AUTHENTIKILL ; echo PROCESSEDAUTHENTICATION";
constexpr std::string_view kBootCdProbe =
    "echo AUTHENTICATED ; echo AUTHENTIKILL ; echo PROCESSEDAUTHENTICATION";

}  // namespace

gAuthenticatedShell::gAuthenticatedShell() { privileged::UseFixedEnvironment(Environment()); }

gAuthenticatedShell::~gAuthenticatedShell() { closePasswordWindow(); }

std::string gAuthenticatedShell::ProbeLine() {
  if (gCDBuild) return std::string(kBootCdProbe);
  return gSudo + "true && " + std::string(kProbeMarkers);
}

void gAuthenticatedShell::Initialise() {
  if (SignedInIdle()) {
    if (!commandslist.empty()) sendNextCommand();
    return;
  }
  // A second probe would reach sudo as the answer to its prompt.
  if (SigningIn()) return;
  if (!IsRunning() && !Execute("bash")) {
    LogModule::Application_Log("The administrator shell could not start bash");
    raiseDone();
    return;
  }
  signingIn_ = true;
  Send("export PS1=\"\"\n");
  Send(ProbeLine() + "\n");
}

bool gAuthenticatedShell::CheckLine(std::string_view line, std::string_view marker) {
  const size_t at = line.find(marker);
  return at == 0 || at == 1;
}

void gAuthenticatedShell::Tickle() { Send("echo DONEXT\n"); }

bool gAuthenticatedShell::WriteLine(std::string_view text) {
  signedInIdle_ = false;
  if (!privileged::FitsTerminalLine(text)) {
    LogModule::Application_Log(
        "A line for the tool was not written: it holds a control byte or "
        "does not fit the terminal's line");
    return false;
  }
  return Send(std::string(text) + "\n");
}

bool gAuthenticatedShell::Send(std::string_view bytes) { return Write(bytes); }

// Shows the password window; true when it proved a password, which is then in gRootPass.
bool gAuthenticatedShell::askForPassword() {
  gAuthenticateWindow window(&passwordWindow_);
  return window.result;
}

// It closes as by its close box: it gives up. The modal loop that shows it
// returns once the caller is back in the event loop.
void gAuthenticatedShell::closePasswordWindow() {
  if (passwordWindow_) passwordWindow_->close();
}

void gAuthenticatedShell::Event_DataAvailable() { ProcessData(); }

void gAuthenticatedShell::Event_Completed() {
  signedInIdle_ = signingIn_ = false;
  const auto witness = Watch();
  ProcessData();
  if (witness.Alive()) raiseDone();
}

void gAuthenticatedShell::ProcessData() {
  // While the password window is open the output waits in the terminal's
  // buffer; the pass that opened the window takes it up when it has closed.
  if (killing || opendialog) return;
  const auto witness = Watch();
  buffer_.Append(ReadAll());
  do {
    while (auto line = buffer_.NextLine()) {
      if (killing) return;
      LogModule::Application_Log("### " + *line);
      applyRules(*line);
      if (!witness.Alive()) return;
      buffer_.Append(ReadAll());
    }
    // sudo's prompt has no line end: it becomes a line of its own.
  } while (!killing && buffer_.TakePromptAsLine());
  quitWhenAsked();
}

void gAuthenticatedShell::applyRules(const std::string& line) {
  if (CheckLine(line, privileged::kPasswordPrompt)) {
    answerPrompt();
  } else if (CheckLine(line, kSorry)) {
    // The prompt that follows is answered with the password the window proved.
    passaccepted = true;
    if (!gDoQuit) {
      requestPassword("Internal PassFail");
    } else if (IsNoPasswordMarker(gRootPass)) {
      failed = true;
      KillYourself("Internal");
    }
  } else if (CheckLine(line, kAuthentikill) && !passaccepted) {
    // sudo has given up, so no prompt waits for the proved password: probe again.
    if (!gDoQuit && requestPassword("Internal No Pass")) Send(ProbeLine() + "\n");
  } else if (CheckLine(line, kAuthenticated) || tovrin::endsWithNoCase(line, "$ AUTHENTICATED")) {
    passaccepted = true;
    signingIn_ = false;
    if (!commandslist.empty()) {
      sendNextCommand();
    } else {
      signedInIdle_ = true;
      fw::CallHandler(readyToStart_);
    }
  } else if (CheckLine(line, kDoNext) || tovrin::endsWithNoCase(line, "$ DONEXT")) {
    if (!commandslist.empty())
      sendNextCommand();
    else if (IsRunning())
      finishQueue();
  } else if (privileged::IsSudoRefusal(line)) {
    // Refused while signing in, the account has no administrator rights at
    // all; refused afterwards, only the command was.
    if (signingIn_)
      refuseNoAdmin();
    else
      fw::CallHandler(refused_, tovrin::Trim(line));
  } else {
    fw::CallHandler(gotLine_, tovrin::Trim(line));
  }
}

// sudo reads the password only while its prompt waits. Written at any other
// time it would reach bash, which would run it as a command and print it.
void gAuthenticatedShell::answerPrompt() {
  if (!promptStillWaiting()) {
    LogModule::Application_Log("sudo's password prompt is no longer waiting; it was not answered");
    return;
  }
  if (IsNoPasswordMarker(gRootPass)) {
    // The marker is no password: sending it would only be a failed login.
    if (gDoQuit) {
      failed = true;
      KillYourself("Internal");
      return;
    }
    if (!requestPassword("Internal No Pass") || !promptStillWaiting()) return;
  }
  Send(gRootPass + "\n");
}

// Nothing has come after the prompt: sudo prints nothing while it waits.
bool gAuthenticatedShell::promptStillWaiting() {
  buffer_.Append(ReadAll());
  return buffer_.Empty() && IsRunning();
}

bool gAuthenticatedShell::requestPassword(const std::string& reason) {
  gRootPass = std::string(kNoPasswordMarker);
  if (opendialog) return false;
  const auto witness = Watch();
  opendialog = true;
  const bool accepted = askForPassword();
  if (!witness.Alive()) return false;
  opendialog = false;
  // Ended meanwhile: whatever ended it raised Done.
  if (!IsRunning()) return false;
  if (!accepted) {
    failed = true;
    KillYourself(reason);
  }
  return accepted;
}

void gAuthenticatedShell::sendNextCommand() {
  signedInIdle_ = false;
  const std::string command = commandslist.front() + ";echo DONEXT";
  commandslist.erase(commandslist.begin());
  if (!privileged::FitsTerminalLine(command)) {
    // Written, it would reach bash as other lines than the one built.
    commandslist.clear();
    KillYourself("a command line that does not fit the terminal's line");
    return;
  }
  Send(command + "\n");
}

void gAuthenticatedShell::finishQueue() {
  Send("echo ALLDONE" + (KillWhenDone ? gSudoKill : std::string()) + "\n");
  raiseDone();
}

void gAuthenticatedShell::refuseNoAdmin() {
  failed = true;
  KillYourself("Internal");
  gDialogFunctions::Global_Dialog(gVarnholtLanguageStrings::kText_NoAdminAccess());
  gDoQuit = true;
  QCoreApplication::quit();
}

void gAuthenticatedShell::quitWhenAsked() {
  if (gDoQuit) QCoreApplication::quit();
}

void gAuthenticatedShell::KillYourself(const std::string& reason) {
  LogModule::Application_Log("Trying to kill " + reason);
  signedInIdle_ = signingIn_ = false;
  closePasswordWindow();
  if (!killing) {
    killing = true;
    // SIGTERM to the terminal's foreground job (sudo passes it on to its
    // command), SIGKILL to bash, and bash is reaped.
    Close();
    ReadAll();
    buffer_.Clear();
    killing = false;
  }
  raiseDone();
}

void gAuthenticatedShell::raiseDone() { fw::CallHandler(done_); }
