// Scripts ("#!/bin/sh", "#! /usr/bin/env python3", ...): text from the
// interpreter line to the end of its last whole line that is valid UTF-8.
// A last line without its line end is the script's when zeros follow it (the
// rest of its cluster) or the source ends there; followed by other bytes it
// cannot be told from them, and the script ends with its last whole line.
// Checked: every byte is text.
#include "ParserList.h"
#include "TextRun.h"
#include "../Source.h"

#include <algorithm>

namespace mennick {
namespace script {
namespace {
constexpr uint64_t kMaxInterpreterLine = 256;

bool isPathByte(uint8_t b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '/' ||
         b == '.' || b == '_' || b == '-' || b == '+';
}

}  // namespace
}  // namespace script

Found ParseScript(Source& source, uint64_t start, uint64_t maxLength) {
  Cursor c(source, start, TextLength(source, start, maxLength));
  // "#!" and an interpreter's absolute path, then its arguments on the same line
  const size_t n = static_cast<size_t>(std::min(script::kMaxInterpreterLine, c.limit()));
  const uint8_t* line = c.peek(n);
  if (!line || n < 8) return {};
  size_t at = line[2] == ' ' ? 3 : 2;  // "#! /usr/bin/env" is as good as "#!/usr/bin/env"
  const size_t path = at;
  while (at < n && script::isPathByte(line[at])) ++at;
  if (at < path + 3 || at == n || (line[at] != ' ' && line[at] != '\t' && line[at] != '\n'))
    return {};
  if (!c.skip(at) || !c.findByte('\n') || c.pos() >= script::kMaxInterpreterLine) return {};
  const uint64_t firstLineEnd = c.pos() + 1;
  const uint64_t end = EndOfTextLines(source, start, c, 0);
  // a script has a line below the interpreter line
  return end > firstLineEnd ? Found{end, "SH", true} : Found{};
}

}  // namespace mennick
