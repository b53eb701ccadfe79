#include "platform/ShellWords.h"

#include <cstring>

namespace platform {

namespace {

class PipelineParser {
 public:
  explicit PipelineParser(std::string_view line) : line_(line) {}

  std::optional<std::vector<CommandWords>> parse() {
    while (at_ < line_.size()) {
      const char c = line_[at_];
      if (c == ' ' || c == '\t') {
        endWord();
        ++at_;
      } else if (c == '|') {
        endWord();
        if (!endCommand()) return std::nullopt;
        ++at_;
        if (at_ < line_.size() && (line_[at_] == '|' || line_[at_] == '&')) return std::nullopt;
      } else if (!wordPart()) {
        return std::nullopt;
      }
    }
    endWord();
    if (!endCommand()) return std::nullopt;
    return std::move(commands_);
  }

 private:
  // One piece of a word at at_; false for anything bash would treat specially.
  bool wordPart() {
    const char c = line_[at_];
    if (c == '\\') {
      if (at_ + 1 >= line_.size() || line_[at_ + 1] == '\n') return false;
      append(line_[at_ + 1]);
      at_ += 2;
      return true;
    }
    if (c == '\'') return singleQuoted();
    if (c == '"') return doubleQuoted();
    if (c == '$') return at_ + 1 < line_.size() && line_[at_ + 1] == '\'' && ansiQuoted();
    if (c == '#' && !inWord_) return false;
    if (std::strchr(";&<>()`*?[]~!=\n\r", c) != nullptr) return false;
    // A brace alone is itself; one closed in the same word may be an expansion.
    if (c == '}' && openBrace_) return false;
    if (c == '{') openBrace_ = true;
    append(c);
    ++at_;
    return true;
  }

  bool singleQuoted() {
    const size_t end = line_.find('\'', at_ + 1);
    if (end == std::string_view::npos) return false;
    inWord_ = true;
    word_.append(line_.substr(at_ + 1, end - at_ - 1));
    at_ = end + 1;
    return true;
  }

  // Only text that expands to itself: no "$", "`", "\" or "!" inside.
  bool doubleQuoted() {
    const size_t end = line_.find('"', at_ + 1);
    if (end == std::string_view::npos) return false;
    const std::string_view text = line_.substr(at_ + 1, end - at_ - 1);
    if (text.find_first_of("$`\\!") != std::string_view::npos) return false;
    inWord_ = true;
    word_.append(text);
    at_ = end + 1;
    return true;
  }

  // $'...': octal escapes of one to three digits (no NUL) and the
  // single-character escapes; any other escape is refused.
  bool ansiQuoted() {
    inWord_ = true;
    for (at_ += 2; at_ < line_.size(); ++at_) {
      const char c = line_[at_];
      if (c == '\'') {
        ++at_;
        return true;
      }
      if (c != '\\') {
        word_ += c;
        continue;
      }
      if (++at_ >= line_.size()) return false;
      const char e = line_[at_];
      if (e >= '0' && e <= '7') {
        unsigned code = 0;
        int digits = 0;
        for (; digits < 3 && at_ < line_.size() && line_[at_] >= '0' && line_[at_] <= '7';
             ++digits, ++at_)
          code = code * 8 + static_cast<unsigned>(line_[at_] - '0');
        --at_;
        if (code == 0 || code > 0377) return false;
        word_ += static_cast<char>(code);
        continue;
      }
      static constexpr std::pair<char, char> kEscapes[] = {
          {'\\', '\\'}, {'\'', '\''}, {'"', '"'}, {'?', '?'},  {'a', '\a'}, {'b', '\b'},
          {'f', '\f'},  {'n', '\n'},  {'r', '\r'}, {'t', '\t'}, {'v', '\v'}};
      bool known = false;
      for (const auto& [escape, byte] : kEscapes)
        if (e == escape) {
          word_ += byte;
          known = true;
        }
      if (!known) return false;
    }
    return false;
  }

  void append(char c) {
    inWord_ = true;
    word_ += c;
  }

  void endWord() {
    if (inWord_) words_.push_back(std::move(word_));
    word_.clear();
    inWord_ = false;
    openBrace_ = false;
  }

  // A command that begins with a brace is a group of commands.
  bool endCommand() {
    if (words_.empty() || words_.front() == "{" || words_.front() == "}") return false;
    commands_.push_back(std::move(words_));
    words_.clear();
    return true;
  }

  std::string_view line_;
  size_t at_ = 0;
  std::string word_;
  bool inWord_ = false;
  bool openBrace_ = false;  // an unquoted "{" in the word so far
  CommandWords words_;
  std::vector<CommandWords> commands_;
};

}  // namespace

std::optional<std::vector<CommandWords>> ParsePipeline(std::string_view line) {
  return PipelineParser(line).parse();
}

}  // namespace platform
