// Mailboxes: messages one after another, each opened by a "From " line and
// its header lines, closed by an empty line. The mailbox is text; it ends
// with the empty line of its last message, before the first byte that is
// not text. Checked: every byte is text. Where the text stops at unreadable
// sectors, the mailbox may go on past them: it is cut short.
#include "ParserList.h"
#include "TextRun.h"
#include "../Source.h"

namespace mennick {
namespace mbox {
namespace {

constexpr size_t kMaxFromLine = 1000;

}  // namespace
}  // namespace mbox

Found ParseMbox(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, TextLength(source, start, maxLength));
  const uint64_t textEnd = c.limit();
  // the "From " line, then a header line "Name: value"
  if (!c.skip(5) || !c.findByte('\n') || c.pos() > mbox::kMaxFromLine) return {};
  const uint64_t headerStart = c.pos() + 1;
  c.seek(headerStart);
  if (!c.findByte(':')) return {};
  const uint64_t colon = c.pos();
  c.seek(headerStart);
  if (colon == headerStart || (c.findByte('\n') && c.pos() < colon)) return {};
  if (textEnd - headerStart < 2) return {};
  // a message ends with an empty line; without one, the mailbox ends with its last line
  uint64_t end = EndOfLastMark(c, headerStart, textEnd, "\n\n", false);
  // of a run of empty lines, the first closes the message; the rest are not the mailbox's
  for (const uint8_t* p; end > headerStart + 2 && c.seek(end - 3) && (p = c.peek(1)) && *p == '\n';)
    --end;
  if (!end) end = FindTextLines(c, headerStart).lastLine;
  if (end <= colon) return {};
  Found found{end, "MBOX", true};
  found.cutShort =
      source.firstUnreadable(start + textEnd, start + textEnd + 1) != Source::kNoSector;
  return found;
}

}  // namespace mennick
