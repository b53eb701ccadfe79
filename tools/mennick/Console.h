// The scanner's line channel: answers come in on standard input, every
// result line goes out on standard output at once (the caller reads a
// terminal line by line, so nothing may wait in a buffer).
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace mennick {

class Console {
 public:
  Console(int inFd, int outFd) : inFd_(inFd), outFd_(outFd) {}

  // Writes one whole line; safe to call from the progress thread.
  void line(const std::string& text);

  // Next input line without its line end, or nothing at end of input.
  // A line longer than maxLength is consumed whole and returned as the
  // marker `kTooLong`, so that it can be refused without being kept.
  std::optional<std::string> readLine(size_t maxLength);
  static const std::string kTooLong;

 private:
  int inFd_;
  int outFd_;
  std::mutex outMutex_;
  std::string pending_;
  bool inputEnded_ = false;
};

}  // namespace mennick
