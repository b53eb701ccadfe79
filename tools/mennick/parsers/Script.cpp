// Scripts ("#!/bin/sh", "#!/usr/bin/env python3", ...): text from the
// interpreter line to the end of its last whole line, before the first
// byte that is not text.
#include "ParserList.h"
#include "TextRun.h"

namespace mennick {
namespace {
constexpr uint64_t kMaxInterpreterLine = 256;
}  // namespace

Found ParseScript(Source& source, uint64_t start, uint64_t maxLength) {
    Cursor c(source, start, maxLength);
    // "#!" and an absolute interpreter path on a line of its own
    if (!c.skip(2) || !c.findByte('\n') || c.pos() > kMaxInterpreterLine) return {};
    const uint64_t firstLineEnd = c.pos() + 1;
    c.seek(0);
    if (SkipText(c) < firstLineEnd) return {};
    uint64_t end = EndOfLastLine(c, 0);
    return end ? Found{end, "SH"} : Found{};
}

}  // namespace mennick
