#include "privileged/ShellOutputLines.h"

#include "base/Text.h"

namespace privileged {

std::optional<std::string> ShellOutputLines::NextLine() {
  const size_t end = pending_.find('\r');
  if (end == std::string::npos) return std::nullopt;
  std::string line = pending_.substr(0, end);
  pending_.erase(0, end + 1);
  return line;
}

bool ShellOutputLines::PromptWaiting() const {
  return fw::endsWithNoCase(pending_, kPasswordPrompt);
}

bool ShellOutputLines::TakePromptAsLine() {
  if (!PromptWaiting()) return false;
  pending_ += '\r';
  return true;
}

}  // namespace privileged
