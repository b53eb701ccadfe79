/*
 * Assembles the tools' command lines from the shared sudo prefix and tool folder held in
 * gVarnholtGlobals1.
 */
#include "toolruns/ToolCommands.h"

#include <algorithm>

#include "shared/ProgramState.h"
#include "shared/StringHelpers.h"

namespace toolruns {

namespace G = gVarnholtGlobals1;

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string BlockMapCommand(const std::string& devicePath, const std::string& blockSize) {
  std::string command = G::gSudo + G::gCLIRoot + "Quorrel " + G::Str_EscapeChars(devicePath);
  // A block size that is empty or holds anything but digits is left off, so only a bare number
  // ever follows the quoted device path.
  if (AllDigits(blockSize)) command += " " + blockSize;
  return command;
}

std::string ScannerCommand(bool dropTicket) {
  return G::gSudo + G::gCLIRoot + "Mennick" + (dropTicket ? G::gSudoKill : std::string());
}

}  // namespace toolruns
