// Helpers for the formats that are plain text (HTML, XML, mailboxes,
// scripts, RTF) or end as text (PDF): how far the text runs, where the last
// closing tag or mark inside it ends, and the line ends that follow it.
#pragma once

#include "../Cursor.h"

#include <cstdint>
#include <string_view>

namespace mennick {

// A byte that text files hold: printable ASCII, 8-bit (UTF-8, Latin-1) and
// the tab, line-end and form-feed controls.
inline bool IsTextByte(uint8_t b) {
  return b >= 0x20 ? b != 0x7F : b == '\t' || b == '\n' || b == '\r' || b == '\f';
}

// How many bytes of text start at `start` (at most maxLength): up to the
// first byte that is not text. The run found last is kept for the run of
// the scan, so the candidates inside one long text do not read it again.
uint64_t TextLength(Source& source, uint64_t start, uint64_t maxLength);

// The end of the last occurrence of `mark` (compared without regard to
// letter case when `anyCase`) in [from, to); 0 when there is none.
uint64_t EndOfLastMark(Cursor& c, uint64_t from, uint64_t to, std::string_view mark, bool anyCase);

// Moves the cursor to the first occurrence of `needle` at or after `from`;
// false when there is none up to the cursor's limit. The occurrence found
// last is kept on the source: the candidates inside one long text that
// lacks it look for it once, not once each.
bool FindInText(Cursor& c, uint64_t from, std::string_view needle);

// The end of the last closing tag "</name>" at or after `from`, white space
// allowed before its ">" as the markup grammar allows ("</HTML\n>"); 0 when
// there is none.
uint64_t EndOfLastClosingTag(Cursor& c, uint64_t from, std::string_view name, bool anyCase);

// Where the lines of the text from `from` end: `lastLine` after the last
// "\n" of the lines that read as text, UTF-8 or mostly ASCII Latin-1 (bytes
// that follow a file in random data rarely do), `validEnd` where such text
// stops (the cursor's limit, or the start of the first line that does not
// read as text). lastLine is 0 without a line.
struct TextLines {
  uint64_t lastLine = 0;
  uint64_t validEnd = 0;
};
TextLines FindTextLines(Cursor& c, uint64_t from);

// The end of the lines of text from `from` (offsets in the file that starts
// at `start`): after the last whole line, or after a last line without its
// line end when zeros follow it (the rest of its cluster) or the source ends
// there; followed by other bytes such a line cannot be told from them.
uint64_t EndOfTextLines(Source& source, uint64_t start, Cursor& c, uint64_t from);

// From `end`, takes one following line end ("\r\n", "\n" or "\r") if the
// bytes there hold one; returns the new end.
uint64_t TakeLineEnd(Cursor& c, uint64_t end);

// After the root element of a markup document: the comments and white space
// the grammar lets follow it. Of the line ends after the last of them, all
// are taken when the text stops there (zeros follow the file, as in the rest
// of its cluster), and only the first when more text follows (bytes of
// another file, or random ones): so a file comes out exact either way.
uint64_t TakeMarkupTail(Cursor& c, uint64_t end);

}  // namespace mennick
