// What may be written to the administrator shell's terminal as one line.
// The terminal reads a line in canonical mode: it takes at most
// kMaxTerminalLine bytes before the line end, and control bytes are its
// editing and signal keys (Ctrl-C interrupts, Ctrl-U erases the line) or end
// the line early (CR, LF), so a text holding one never arrives as written.
#pragma once

#include <cstddef>
#include <string_view>

namespace privileged {

inline constexpr size_t kMaxTerminalLine = 4095;

// No control byte (below 0x20, or 0x7F) and at most kMaxTerminalLine bytes.
bool FitsTerminalLine(std::string_view line);

}  // namespace privileged
