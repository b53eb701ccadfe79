// Output of a shell on a terminal, taken as lines.
//
// Bytes arrive in pieces that may end anywhere, also inside a line or a
// marker; a line is complete once its carriage return has come. sudo prints
// its prompt without a line end and then waits: a prompt is waiting when the
// output received so far ends with it and nothing has come after it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace privileged {

// The prompt that `sudo -p Password: ` prints.
inline constexpr std::string_view kPasswordPrompt = "Password:";

class ShellOutputLines {
 public:
  void Append(std::string_view bytes);
  void Clear();
  bool Empty() const { return taken_ == pending_.size(); }

  // The bytes before the next carriage return, taken out with it; nothing
  // while no complete line is there. A line may begin with the line feed of
  // the terminal's CR LF line end.
  std::optional<std::string> NextLine();

  // Whether the bytes not yet taken end with the password prompt (any case).
  bool PromptWaiting() const;
  // Makes a waiting prompt a complete line, so that NextLine gives it.
  bool TakePromptAsLine();

 private:
  // The bytes taken as lines stay at the front until half the buffer is
  // theirs: a line taken costs its own length, not the rest's.
  std::string pending_;
  size_t taken_ = 0;
};

}  // namespace privileged
