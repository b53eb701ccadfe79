/*
 * Keeps the terminal's output in one string with an offset to the first byte not yet taken.
 * NextLine cuts from that offset up to each carriage return, the prompt checks look only at the
 * bytes after the offset, and TakePromptAsLine appends a carriage return so that a waiting prompt
 * comes out of NextLine.
 */
#include "privileged/ShellOutputLines.h"

#include "base/Text.h"

namespace privileged {

void ShellOutputLines::Append(std::string_view bytes) {
  // The taken front is dropped only once it is at least half the string: with 100 bytes held and
  // 60 taken it goes before the append; with 40 taken it stays.
  if (taken_ > 0 && taken_ >= pending_.size() / 2) {
    pending_.erase(0, taken_);
    taken_ = 0;
  }
  pending_.append(bytes);
}

void ShellOutputLines::Clear() {
  pending_.clear();
  taken_ = 0;
}

std::optional<std::string> ShellOutputLines::NextLine() {
  const size_t end = pending_.find('\r', taken_);
  if (end == std::string::npos) return std::nullopt;
  std::string line = pending_.substr(taken_, end - taken_);
  taken_ = end + 1;
  // Once every byte is taken the string is emptied and the offset goes back to zero.
  if (Empty()) Clear();
  return line;
}

bool ShellOutputLines::PromptWaiting() const {
  return tovrin::endsWithNoCase(std::string_view(pending_).substr(taken_), kPasswordPrompt);
}

bool ShellOutputLines::TakePromptAsLine() {
  if (!PromptWaiting()) return false;
  pending_ += '\r';
  return true;
}

}  // namespace privileged
