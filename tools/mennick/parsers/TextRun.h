// Helpers for the formats that are plain text (HTML, XML, mailboxes, RTF):
// where the text ends, and where the last closing mark inside it ends.
#pragma once

#include "../Cursor.h"

#include <cstdint>
#include <string_view>

namespace mennick {

// A byte that text files hold: printable ASCII, 8-bit (UTF-8, Latin-1) and
// the tab, line-end and form-feed controls.
inline bool IsTextByte(uint8_t b) { return b >= 0x20 ? b != 0x7F : b == '\t' || b == '\n' || b == '\r' || b == '\f'; }

// Moves the cursor to the first byte that is not text (or its limit) and
// returns that position.
uint64_t SkipText(Cursor& c);

// The end of the last occurrence of `mark` (compared without regard to
// letter case when `anyCase`) in [from, to); 0 when there is none.
uint64_t EndOfLastMark(Cursor& c, uint64_t from, uint64_t to, std::string_view mark, bool anyCase);

// The end of the last whole line ("\n") of the text that runs from `from`,
// counting only the lines up to the first that is not valid UTF-8: bytes
// that follow a file in random data rarely are. 0 when there is no line.
uint64_t EndOfLastLine(Cursor& c, uint64_t from);

// From `end`, takes one following line end ("\r\n", "\n" or "\r") if the
// bytes there hold one; returns the new end.
uint64_t TakeLineEnd(Cursor& c, uint64_t end);

}  // namespace mennick
