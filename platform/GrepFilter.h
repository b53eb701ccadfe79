// GNU grep (3.x) as a filter of its standard input, for the options the
// device queries pass it: -A, -B, -C (context, with "--" between groups),
// -m (stop after so many selected lines, still printing the trailing
// context), -v, -F, -e, and the pattern as the first operand.
//
// Only patterns that mean themselves are taken: fixed strings (-F), or basic
// regular expressions without any of \ . [ * ^ $. Any other option, a file
// operand, such a pattern, or input holding a NUL or a byte above ASCII (which
// grep reads by the locale) gives nullopt, and the line is left to grep.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct GrepRun {
  std::vector<std::string> patterns;  // a line is selected when it holds any of them
  bool invert = false;
  long before = -1;  // lines of context; -1 when not asked for
  long after = -1;
  long maxCount = -1;  // -1: no limit
};

struct GrepResult {
  std::string output;
  int exitCode = 1;  // 0 when a line was selected
};

std::optional<GrepRun> ParseGrepArguments(const std::vector<std::string>& arguments);
std::optional<GrepResult> RunGrep(const GrepRun& run, std::string_view input);

}  // namespace platform
