// Scripts ("#!/bin/sh", "#!/usr/bin/env python3", ...): text from the
// interpreter line to the end of its last whole line, before the first
// byte that is not text.
#include "ParserList.h"
#include "TextRun.h"

#include <algorithm>

namespace mennick {
namespace {
constexpr uint64_t kMaxInterpreterLine = 256;

bool isPathByte(uint8_t b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '/' || b == '.' ||
           b == '_' || b == '-' || b == '+';
}
}  // namespace

Found ParseScript(Source& source, uint64_t start, uint64_t maxLength) {
    Cursor c(source, start, maxLength);
    // "#!" and an interpreter's absolute path, then its arguments on the same line
    const size_t n = static_cast<size_t>(std::min(kMaxInterpreterLine, c.limit()));
    const uint8_t* line = c.peek(n);
    if (!line) return {};
    size_t at = 2;
    while (at < n && isPathByte(line[at])) ++at;
    if (at < 5 || at == n || (line[at] != ' ' && line[at] != '\t' && line[at] != '\n')) return {};
    if (!c.skip(at) || !c.findByte('\n') || c.pos() >= kMaxInterpreterLine) return {};
    const uint64_t firstLineEnd = c.pos() + 1;
    // a script has a line below the interpreter line
    uint64_t end = EndOfLastLine(c, 0);
    return end > firstLineEnd ? Found{end, "SH"} : Found{};
}

}  // namespace mennick
