#include "privileged/AdminCommand.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdlib>

#include "framework/Thread.h"
#include "privileged/AuthenticatedShell.h"
#include "privileged/TerminalLine.h"
#include "shared/ProgramState.h"
#include "shared/StringHelpers.h"

namespace privileged {

namespace {

// Printed by bash after the program, with its exit code.
constexpr std::string_view kExitMarker = "ADMINEXIT ";

// Wakes whoever waits for the shell's end: the events handled meanwhile, or
// a cooperative thread.
struct EndWaiter {
  bool ended = false;
  fw::Thread* thread = nullptr;

  void end() {
    if (ended) return;
    ended = true;
    if (thread) thread->Wake();
  }
  void wait() {
    if (ended) return;
    if ((thread = fw::Thread::Current())) {
      thread->Wait();
      return;
    }
    // Events, not a nested loop: a quit asked meanwhile (the shell asks one
    // where the program was told to end) would end that loop at once, also
    // on the program's way out, where the images it attached are detached.
    while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
};

}  // namespace

platform::ProcessResult RunAsAdministrator(const std::string& program,
                                           const std::vector<std::string>& arguments) {
  namespace g = gVarnholtGlobals1;
  std::string line = g::gSudo + g::Str_EscapeChars(program);
  for (const std::string& argument : arguments) line += " " + g::Str_EscapeChars(argument);
  line += ";echo " + std::string(kExitMarker) + "$?" + g::gSudoKill;
  platform::ProcessResult result;
  if (!FitsTerminalLine(line + ";echo DONEXT")) {
    result.errors = "the command is too long for the administrator shell's terminal";
    return result;
  }

  EndWaiter waiter;  // before the shell, which may raise Done as it goes
  gAuthenticatedShell shell;
  shell.OnGotLine([&](const std::string& text) {
    if (waiter.ended) return;
    if (text.rfind(kExitMarker, 0) == 0)
      result.exitCode = std::atoi(text.c_str() + kExitMarker.size());
    else
      result.output += text + "\n";
  });
  shell.OnRefused([&](const std::string& words) {
    result.refused = true;
    result.errors += words + "\n";
  });
  shell.OnDone([&] { waiter.end(); });
  shell.commandslist = {line};
  shell.Initialise();
  waiter.wait();
  if (result.exitCode == -1)
    result.errors = "the administrator shell ended before the command did";
  return result;
}

}  // namespace privileged
