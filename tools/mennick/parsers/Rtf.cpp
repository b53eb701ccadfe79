// RTF: the group that opens with "{\rtf" closes with its matching brace;
// escaped braces and backslashes ("\{", "\}", "\\") and the binary data of
// "\binN" do not count. The line end after the brace belongs to the file.
// Checked: every group, opened and closed, up to the closing brace.
#include "ParserList.h"
#include "BrokenWalks.h"
#include "TextRun.h"

#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

namespace mennick {
namespace rtf {
namespace {

constexpr int kMaxDepth = 100000;
constexpr std::string_view kRtfHead = "\\rtf1";  // after the brace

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

// Walks the groups from the cursor's start up to the one that closes the
// first; the groups still open where the walk breaks that open as a file
// does ("{\rtf1") go into `heads`: a walk from one of them never closes.
Found walkRtf(Cursor& c, std::vector<PassedHead>& heads) {
  struct Open {
    uint64_t at;  // on the source
    int depth;    // before it
  };
  std::vector<Open> open;  // the groups opened as files open, still open
  int depth = 0;
  for (uint8_t b; c.u8(b);) {
    if (b == '\\') {
      if (!skipControl(c)) break;
    } else if (b == '{') {
      size_t available = 0;  // (a span notes no bytes past the source's end)
      const uint8_t* head = c.pos() > 1 ? c.span(kRtfHead.size(), available) : nullptr;
      if (head && std::memcmp(head, kRtfHead.data(), kRtfHead.size()) == 0)
        open.push_back({c.origin() + c.pos() - 1, depth});
      if (++depth > kMaxDepth) return {};
    } else if (b == '}') {
      if (--depth == 0) return {TakeLineEnd(c, c.pos()), "RTF", true};
      while (!open.empty() && open.back().depth >= depth) open.pop_back();
    } else if (!IsTextByte(b)) {
      break;
    }
  }
  for (const Open& group : open) heads.push_back({group.at, 0, {}, false});
  return {};
}

}  // namespace
}  // namespace rtf

Found ParseRtf(Source& source, uint64_t start, uint64_t maxLength) {
  return WalkUnlessBroken(source, "rtf", start, maxLength, rtf::walkRtf);
}

}  // namespace mennick
