/*
 * Parses the run's option line and the source line into Options. A table gives each letter and the
 * kind of argument it takes; parse walks the line with Tokens, refuses unknown or repeated
 * letters, and hands each letter and its raw value to store, which converts and checks it.
 * ParseOptionLine then checks the options together: a single mode, -r only with -v or -1 and not
 * with -o or -l, and the folder and output path that each mode needs.
 */
#include "OptionLine.h"

#include <charconv>
#include <cstdint>
#include <set>

namespace mennick {
namespace option_line {
namespace {

enum class Arg { None, Number, Word, Path };

struct OptionSpec {
  char letter;
  Arg arg;
};

// -h takes its name in path syntax, up to "//", while -r, -x and -e take a single blank-free word.
constexpr OptionSpec kRunOptions[] = {
    {'v', Arg::None},   {'1', Arg::None},   {'z', Arg::None},   {'u', Arg::None},
    {'w', Arg::None},   {'s', Arg::None},   {'o', Arg::Number}, {'l', Arg::Number},
    {'r', Arg::Word},
    {'t', Arg::Number}, {'b', Arg::Number}, {'x', Arg::Word},   {'e', Arg::Word},
    {'a', Arg::Path},   {'c', Arg::Path},   {'h', Arg::Path},   {'p', Arg::Path},
};
constexpr OptionSpec kSourceOptions[] = {{'d', Arg::Path}};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

class Tokens {
 public:
  explicit Tokens(std::string_view text) : text_(text) {}
  void skipBlanks() {
    while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
  }
  bool done() {
    skipBlanks();
    return at_ >= text_.size();
  }
  // Gives the next run of non-blanks; an empty view at the end of the line.
  std::string_view word() {
    skipBlanks();
    size_t from = at_;
    while (at_ < text_.size() && !isBlank(text_[at_])) ++at_;
    return text_.substr(from, at_ - from);
  }
  // The word after the blanks when it is not itself an option, else "".
  std::string_view valueWord() {
    // A word starting with '-' is left for the next option, so "-l -v" gives -l no value and no
    // value can begin with '-'.
    size_t keep = at_;
    std::string_view next = word();
    if (!next.empty() && next[0] == '-') {
      at_ = keep;
      return {};
    }
    return next;
  }
  // Text up to the first "//" after one blank; nothing when "//" is missing.
  // A folder path written with its own trailing "/" ends in "///": the
  // slashes right after the "//" belong to the terminator.
  std::optional<std::string_view> path() {
    // Exactly one blank is skipped, so further blanks belong to the path. Example: "-a /fmt/// -v"
    // gives "/fmt" and goes on at " -v"; a path cannot itself hold "//".
    if (at_ < text_.size() && isBlank(text_[at_])) ++at_;
    size_t end = text_.find("//", at_);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view value = text_.substr(at_, end - at_);
    at_ = end + 2;
    while (at_ < text_.size() && text_[at_] == '/') ++at_;
    return value;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

bool parseNumber(std::string_view text, std::optional<uint64_t>& out) {
  if (text.empty()) {
    out.reset();  // sent as "-l " with nothing after it: not known
    return true;
  }
  uint64_t value = 0;
  // Decimal digits only, and all of the text must be used: "12k" fails on the leftover, and a
  // value past UINT64_MAX fails with ec set.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

// Example: "0:512,4096:1024" appends {0,512} and {4096,1024}. Each pair needs both numbers,
// because an empty one leaves its optional unset; a trailing comma leaves an empty pair with no
// colon, which fails; a length of 0 passes; the sum check keeps offset + length within 64 bits.
bool parseRanges(std::string_view text, std::vector<ByteRange>& ranges) {
  if (text.empty()) return false;
  for (;;) {
    const size_t comma = text.find(',');
    const std::string_view pair = text.substr(0, comma);
    const size_t colon = pair.find(':');
    if (colon == std::string_view::npos) return false;
    std::optional<uint64_t> offset, length;
    if (!parseNumber(pair.substr(0, colon), offset) || !offset ||
        !parseNumber(pair.substr(colon + 1), length) || !length ||
        *length > UINT64_MAX - *offset)
      return false;
    ranges.push_back({*offset, *length});
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// parse already refuses the same letter twice, so this catches two different mode letters on one
// line.
bool setMode(Options& options, Mode mode, std::string& error) {
  if (options.mode != Mode::None && options.mode != mode) {
    error = "options -v, -1, -z and -h ask for different runs; give one";
    return false;
  }
  options.mode = mode;
  return true;
}

bool store(char letter, Options& options, std::string_view value, std::string& error) {
  // Shared by the number options; the value quoted in the message is cut to 32 characters.
  auto number = [&](std::optional<uint64_t>& field) {
    if (parseNumber(value, field)) return true;
    // (built up in steps: GCC 12 warns of an overflow that cannot happen in
    // a chain of string sums here)
    error = "option -";
    error += letter;
    error += " needs a whole number, not \"";
    error += value.substr(0, 32);
    error += '"';
    return false;
  };
  switch (letter) {
    case 'v':
      return setMode(options, Mode::Scan, error);
    case '1':
      return setMode(options, Mode::Write, error);
    case 'z':
      return setMode(options, Mode::List, error);
    case 'u':
      options.mp3Exact = true;
      return true;
    case 'w':
      options.writeFlag = true;
      return true;
    case 's':
      options.singleFlag = true;
      return true;
    case 'o':
      return number(options.offset);
    case 'l':
      return number(options.length);
    case 'r':
      if (parseRanges(value, options.ranges)) return true;
      error = "option -r needs ranges OFFSET:LENGTH separated by commas, not \"";
      error += value.substr(0, 32);
      error += '"';
      return false;
    case 't':
      return number(options.totalSize);
    case 'b':
      return number(options.blockSize);
    case 'x':
      // Five or six characters, each '0' or '1', e.g. "10110".
      if ((value.size() == 5 || value.size() == 6) &&
          value.find_first_not_of("01") == std::string_view::npos) {
        options.categories = value;
        return true;
      }
      error = "option -x needs five or six characters 0 or 1";
      return false;
    case 'e':
      // An empty media word passes: valueWord gives "" before another option or at the end of the
      // line.
      if (value.size() > kMaxName) {
        error = "option -e: media word too long";
        return false;
      }
      options.media = value;
      return true;
    case 'h':
      if (value.empty() || value.size() > kMaxName) {
        error = "option -h needs a format name";
        return false;
      }
      options.oneFileType = value;
      return true;
    case 'a':
      options.typesFolder = value;
      return true;
    case 'c':
      options.customFile = value;
      return true;
    case 'p':
      options.outputPath = value;
      return true;
    case 'd':
      options.source = value;
      return true;
  }
  // Only letters from the tables reach store, so this is hit only by a letter with no case.
  return false;
}

template <size_t N>
bool parse(std::string_view line, const OptionSpec (&specs)[N], Options& options,
           std::string& error) {
  // The length is checked before any token is read, so no value handed on is longer than
  // kMaxOptionLine.
  if (line.size() > kMaxOptionLine) {
    error = "option line too long";
    return false;
  }
  Tokens tokens(line);
  // Repeats are caught per call; the source line is checked with a set of its own.
  std::set<char> seen;
  while (!tokens.done()) {
    std::string_view word = tokens.word();
    const OptionSpec* spec = nullptr;
    // An option is exactly '-' and one listed letter; "-vw" or "--v" is unknown.
    if (word.size() == 2 && word[0] == '-')
      for (const OptionSpec& s : specs)
        if (s.letter == word[1]) spec = &s;
    if (!spec) {
      error = "unknown option \"" + std::string(word.substr(0, 32)) + "\"";
      return false;
    }
    if (!seen.insert(spec->letter).second) {
      error = std::string("option ") + std::string(word) + " given twice";
      return false;
    }
    std::string_view value;
    if (spec->arg == Arg::Path) {
      auto path = tokens.path();
      if (!path) {
        error = std::string("option ") + std::string(word) + " needs an argument ending in //";
        return false;
      }
      // Paths are capped at kMaxPath and may hold no NUL byte.
      if (path->size() > kMaxPath || path->find('\0') != std::string_view::npos) {
        error = std::string("option ") + std::string(word) + ": argument too long";
        return false;
      }
      value = *path;
    } else if (spec->arg != Arg::None) {
      value = tokens.valueWord();
    }
    if (!store(spec->letter, options, value, error)) return false;
  }
  return true;
}

}  // namespace
}  // namespace option_line

bool ParseOptionLine(std::string_view line, Options& options, std::string& error) {
  if (!parse(line, option_line::kRunOptions, options, error)) return false;
  // -h turns the mode into OneFile; it cannot be combined with a write or list run.
  if (!options.oneFileType.empty()) {
    if (options.mode == Mode::Write || options.mode == Mode::List) {
      error = "option -h cannot go with -1 or -z";
      return false;
    }
    options.mode = Mode::OneFile;
  }
  if (options.mode == Mode::None) {
    error = "no run asked for: give -v, -1, -z or -h";
    return false;
  }
  // -o or -l given with no value leaves its optional empty, so it does not count against -r here.
  if (!options.ranges.empty() && (options.offset || options.length)) {
    error = "option -r cannot go with -o or -l";
    return false;
  }
  if (!options.ranges.empty() && options.mode != Mode::Scan && options.mode != Mode::Write) {
    error = "option -r goes with -v or -1 only";
    return false;
  }
  if (options.typesFolder.empty()) {
    error = "option -a (the format folder) is missing";
    return false;
  }
  if ((options.mode == Mode::Write || options.mode == Mode::OneFile) &&
      options.outputPath.empty()) {
    error = "option -p (where to write) is missing";
    return false;
  }
  return true;
}

bool ParseSourceLine(std::string_view line, Options& options, std::string& error) {
  // The source line fills the same Options, with its own set of seen letters, so its -d is checked
  // against nothing on the option line.
  if (!parse(line, option_line::kSourceOptions, options, error)) return false;
  if (options.source.empty()) {
    error = "the source line needs -d PATH//";
    return false;
  }
  return true;
}

}  // namespace mennick
