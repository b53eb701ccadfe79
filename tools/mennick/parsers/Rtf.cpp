// RTF: the group that opens with "{\rtf" closes with its matching brace;
// escaped braces and backslashes ("\{", "\}", "\\") and the binary data of
// "\binN" do not count. The line end after the brace belongs to the file.
// Checked: every group, opened and closed, up to the closing brace.
#include "ParserList.h"
#include "TextRun.h"

#include <cctype>

namespace mennick {
namespace {

constexpr int kMaxDepth = 100000;

// After a backslash: skips a control word and, for "\binN", its N bytes.
bool skipControl(Cursor& c) {
  uint8_t b = 0;
  if (!c.u8(b)) return false;
  if (b != 'b') return true;  // a control symbol or a word that is not \bin
  const uint8_t* p = c.peek(2);
  if (!p || p[0] != 'i' || p[1] != 'n') return true;
  c.skip(2);
  uint64_t count = 0;
  int digits = 0;
  while ((p = c.peek(1)) && std::isdigit(*p) && digits < 18) {
    count = count * 10 + (*p - '0');
    ++digits;
    c.skip(1);
  }
  if (p && *p == ' ') c.skip(1);
  return c.skip(count);
}

}  // namespace

Found ParseRtf(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, maxLength);
  int depth = 0;
  for (uint8_t b; c.u8(b);) {
    if (b == '\\') {
      if (!skipControl(c)) return {};
    } else if (b == '{') {
      if (++depth > kMaxDepth) return {};
    } else if (b == '}') {
      if (--depth == 0) return {TakeLineEnd(c, c.pos()), "RTF", true};
    } else if (!IsTextByte(b)) {
      return {};
    }
  }
  return {};
}

}  // namespace mennick
