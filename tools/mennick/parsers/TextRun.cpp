#include "TextRun.h"

#include "base/Text.h"

#include <algorithm>

namespace mennick {
namespace {
constexpr size_t kTextPiece = 4096;
}  // namespace

uint64_t SkipText(Cursor& c) {
    for (;;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(kTextPiece, c.limit() - c.pos()));
        if (n == 0) return c.pos();
        const uint8_t* p = c.peek(n);
        if (!p) continue;  // the limit has shrunk to what could be read
        const uint8_t* stop = std::find_if_not(p, p + n, IsTextByte);
        c.skip(static_cast<uint64_t>(stop - p));
        if (stop != p + n) return c.pos();
    }
}

uint64_t EndOfLastMark(Cursor& c, uint64_t from, uint64_t to, std::string_view mark, bool anyCase) {
    uint64_t last = 0;
    const char first = mark[0];
    c.seek(from);
    while (c.findByte(static_cast<uint8_t>(first)) && c.pos() + mark.size() <= to) {
        const uint8_t* p = c.peek(mark.size());
        if (!p) break;
        std::string_view here(reinterpret_cast<const char*>(p), mark.size());
        if (anyCase ? fw::eqNoCase(here, mark) : here == mark)
            last = c.pos() + mark.size();
        c.skip(1);
    }
    return last;
}

uint64_t EndOfLastLine(Cursor& c, uint64_t from) {
    if (!c.seek(from)) return 0;
    const uint64_t textEnd = SkipText(c);
    c.seek(from);
    uint64_t end = 0;
    int continuations = 0;  // UTF-8 continuation bytes still due
    bool lineValid = true;
    for (uint8_t b; c.pos() < textEnd && c.u8(b);) {
        if (continuations) {
            lineValid &= (b & 0xC0) == 0x80;
            --continuations;
        } else if (b >= 0x80) {
            continuations = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : 0;
            lineValid &= continuations > 0;
        }
        if (b != '\n') continue;
        if (!lineValid || continuations) break;
        end = c.pos();
    }
    return end;
}

uint64_t TakeLineEnd(Cursor& c, uint64_t end) {
    if (!c.seek(end)) return end;
    const uint8_t* p = c.peek(1);
    if (!p || (*p != '\r' && *p != '\n')) return end;
    const uint8_t* two = c.peek(2);
    return end + (two && two[0] == '\r' && two[1] == '\n' ? 2 : 1);
}

}  // namespace mennick
