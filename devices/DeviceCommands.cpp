/*
 * Runs device queries in a new shell that has the platform's variables set, lets a device name
 * into a command line only when it is valid and then in single quotes, and squeezes runs of blanks
 * in command output down to one blank.
 */
#include "devices/DeviceCommands.h"

#include "framework/Shell.h"
#include "base/Text.h"
#include "framework/Thread.h"
#include "platform/DeviceNames.h"
#include "platform/ShellSetup.h"

namespace gDriveFunctions {

std::string RunCommand(std::string_view commandLine) {
  fw::Shell shell;
  for (const auto& [name, value] : platform::ShellVariables()) shell.Environment().Set(name, value);
  shell.Execute(commandLine);
  return shell.Result();
}

std::optional<std::string> QuotedDeviceName(std::string_view bsdName) {
  if (!platform::IsValidBsdName(bsdName)) return std::nullopt;
  return "'" + std::string(bsdName) + "'";
}

std::string CollapseBlanks(std::string text) {
  // The loop repeats until no double blank is left, since one replacement pass can still leave
  // pairs in a long run of blanks.
  while (text.find("  ") != std::string::npos) {
    text = tovrin::ReplaceAllB(text, "  ", " ");
    fw::Thread::Yield();
  }
  return text;
}

}  // namespace gDriveFunctions
