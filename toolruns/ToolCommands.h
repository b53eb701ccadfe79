// The command lines that start the block-map tool and the scanner in a
// privileged shell (what a line must be to reach the terminal whole is
// privileged/TerminalLine.h).
#pragma once

#include <string>
#include <string_view>

namespace toolruns {

bool AllDigits(std::string_view text);  // false for the empty text

// Quorrel on `devicePath` (shell-quoted), with the device's sector size
// when `blockSize` is a number.
std::string BlockMapCommand(const std::string& devicePath, const std::string& blockSize);
// Mennick; `dropTicket` ends the line with gSudoKill.
std::string ScannerCommand(bool dropTicket);

}  // namespace toolruns
