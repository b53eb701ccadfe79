/*
 * Runs a narrow subset of grep over text held in memory. ParseGrepArguments turns the argument
 * vector into a GrepRun, and RunGrep applies that run to the input, giving the output and grep's
 * exit code. Either function returns nullopt for anything outside the subset, leaving the work to
 * grep itself. Patterns are matched as plain substrings, which is why patterns with
 * regular-expression metacharacters are refused unless -F is given.
 */
#include "platform/GrepFilter.h"

#include <algorithm>

namespace platform {

namespace {

// GNU grep takes a context length or count of decimal digits.
std::optional<long> count(std::string_view text) {
  // At most nine digits, so stol cannot overflow a long; empty, signed or non-digit text is
  // refused.
  if (text.empty() || text.size() > 9 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stol(std::string(text));
}

void addPatterns(std::vector<std::string>& patterns, const std::string& text) {
  size_t start = 0;
  // Splits at newlines: "a\nb" gives two patterns. A trailing newline adds an empty pattern, which
  // every line contains.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    patterns.push_back(text.substr(start, end - start));
  patterns.push_back(text.substr(start));
}

// Collects the parse state. The -C value is kept apart and later fills before and after only where
// -A and -B left them at -1.
struct Options {
  GrepRun run;
  long context = -1;
  bool fixed = false;
  bool patternGiven = false;
  std::vector<std::string> operands;

  // One option letter with its value (when it takes one); false when not handled.
  bool take(char letter, const std::optional<std::string>& value) {
    switch (letter) {
      case 'v':
        run.invert = true;
        return true;
      case 'F':
        fixed = true;
        return true;
      case 'e':
        // value is always set here, because takesValue includes 'e'.
        addPatterns(run.patterns, *value);
        patternGiven = true;
        return true;
    }
    // The remaining letters take a number; a value such as "-A x" rejects the whole command.
    const auto number = count(*value);
    if (!number) return false;
    if (letter == 'A') run.after = *number;
    if (letter == 'B') run.before = *number;
    if (letter == 'C') context = *number;
    if (letter == 'm') run.maxCount = *number;
    return true;
  }
};

bool takesValue(char letter) {
  return letter == 'A' || letter == 'B' || letter == 'C' || letter == 'm' || letter == 'e';
}
bool isKnown(char letter) { return takesValue(letter) || letter == 'v' || letter == 'F'; }

// Letters that a basic regular expression gives a meaning of their own.
bool meansItself(const std::string& pattern) {
  return pattern.find_first_of("\\.[*^$") == std::string::npos;
}

}  // namespace

std::optional<GrepRun> ParseGrepArguments(const std::vector<std::string>& arguments) {
  Options options;
  bool optionsEnd = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // An operand is anything after "--", a lone "-", or any argument not starting with '-'.
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
      options.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    if (arg[1] == '-') return std::nullopt;  // long options
    // Bundled letters such as "-vF" are taken one at a time. A letter that takes a value consumes
    // the rest of the argument ("-A3") or the next argument ("-A 3") and ends the bundle, so
    // "-A3v" gives -A the value "3v", which count rejects.
    for (size_t k = 1; k < arg.size(); ++k) {
      const char letter = arg[k];
      if (!isKnown(letter)) return std::nullopt;
      std::optional<std::string> value;
      if (takesValue(letter)) {
        if (k + 1 < arg.size())
          value = arg.substr(k + 1);
        else if (i + 1 < arguments.size())
          value = arguments[++i];
        else
          return std::nullopt;
      }
      if (!options.take(letter, value)) return std::nullopt;
      if (value) break;
    }
  }
  GrepRun run = options.run;
  // Without -e, the first operand is the pattern; any operand left over names a file, and that is
  // refused.
  if (!options.patternGiven) {
    if (options.operands.empty()) return std::nullopt;
    addPatterns(run.patterns, options.operands.front());
    options.operands.erase(options.operands.begin());
  }
  if (!options.operands.empty()) return std::nullopt;  // files to read
  if (!options.fixed && !std::all_of(run.patterns.begin(), run.patterns.end(), meansItself))
    return std::nullopt;
  // Explicit -A and -B win over -C: "-C 2 -A 5" gives after 5 and before 2.
  if (run.after < 0) run.after = options.context;
  if (run.before < 0) run.before = options.context;
  return run;
}

std::optional<GrepResult> RunGrep(const GrepRun& run, std::string_view input) {
  // Input holding a NUL or a byte above ASCII goes to grep.
  if (std::any_of(input.begin(), input.end(),
                  [](char c) { return c == '\0' || static_cast<unsigned char>(c) >= 0x80; }))
    return std::nullopt;
  std::vector<std::string_view> lines;
  // A trailing newline ends the last line without adding an empty one, and empty input gives no
  // lines and exit code 1.
  for (size_t start = 0; start < input.size();) {
    const size_t end = input.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(input.substr(start));
      break;
    }
    lines.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  const auto selected = [&](std::string_view line) {
    const bool found = std::any_of(run.patterns.begin(), run.patterns.end(), [&](const std::string& p) {
      return line.find(p) != std::string_view::npos;
    });
    return found != run.invert;
  };
  // Separators appear only when context was asked for, even a context of 0.
  const bool grouped = run.before >= 0 || run.after >= 0;
  const long before = std::max(0L, run.before), after = std::max(0L, run.after);

  GrepResult result;
  long selectedCount = 0, trailing = 0;
  long nextUnprinted = 0;  // the line after the last one printed
  bool printed = false;
  const auto print = [&](long from, long to) {  // lines from..to, both included
    // A separator goes before a group only when there is a gap between it and the last printed
    // line.
    if (grouped && printed && from > nextUnprinted) result.output += "--\n";
    for (long k = from; k <= to; ++k) {
      result.output.append(lines[static_cast<size_t>(k)]);
      result.output += '\n';
    }
    nextUnprinted = to + 1;
    printed = true;
  };
  for (long i = 0; i < static_cast<long>(lines.size()); ++i) {
    // Once -m is reached, only the trailing context is printed, whatever those lines hold, and
    // then the loop stops; -m 1 -A 2 prints the match and the next two lines.
    if (run.maxCount >= 0 && selectedCount >= run.maxCount) {
      if (trailing-- <= 0) break;
      print(i, i);
    } else if (selected(lines[static_cast<size_t>(i)])) {
      // Leading context never starts before the first unprinted line, so overlapping groups merge
      // without repeated lines.
      print(std::max(nextUnprinted, i - before), i);
      ++selectedCount;
      trailing = after;
    } else if (trailing > 0) {
      --trailing;
      print(i, i);
    }
  }
  result.exitCode = selectedCount > 0 ? 0 : 1;
  return result;
}

}  // namespace platform
