// The command lines that start the block-map tool and the scanner in a
// privileged shell, and the checks a line must pass before it is written to
// a terminal.
#pragma once

#include <string>
#include <string_view>

namespace salvage {

// A terminal line holds at most this many bytes before its line end.
inline constexpr size_t kMaxTerminalLine = 4095;

// No control byte (below 0x20, or 0x7F) and at most kMaxTerminalLine bytes.
bool FitsTerminalLine(std::string_view line);
bool AllDigits(std::string_view text);  // false for the empty text

// Quorrel on `devicePath` (shell-quoted), with the device's sector size
// when `blockSize` is a number.
std::string BlockMapCommand(const std::string& devicePath, const std::string& blockSize);
// Mennick; `dropTicket` ends the line with gSudoKill.
std::string ScannerCommand(bool dropTicket);

}  // namespace salvage
