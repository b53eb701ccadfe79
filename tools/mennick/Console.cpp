/*
 * Writes output lines whole under a mutex, so the progress thread and the main thread never
 * interleave their bytes. It retries partial writes and EINTR. readLine keeps unread input in
 * pending_ and returns one newline-ended line at a time. It drops the text of an overlong line so
 * memory stays bounded, and returns any last unterminated line once input ends.
 */
#include "Console.h"

#include <cerrno>
#include <unistd.h>

namespace mennick {

const std::string Console::kTooLong = std::string("\x01TOO-LONG", 9);

void Console::line(const std::string& text) {
  std::string out = text + "\n";
  std::lock_guard<std::mutex> lock(outMutex_);
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::write(outFd_, out.data() + done, out.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the reader has gone; nothing left to tell
    }
    done += static_cast<size_t>(n);
  }
}

std::optional<std::string> Console::readLine(size_t maxLength) {
  bool tooLong = false;
  for (;;) {
    size_t eol = pending_.find('\n');
    if (eol != std::string::npos) {
      std::string text = pending_.substr(0, eol);
      pending_.erase(0, eol + 1);
      // The extra byte leaves room for a trailing '\r'. The length is checked again after that
      // '\r' is removed.
      if (tooLong || text.size() > maxLength + 1) return kTooLong;
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (text.size() > maxLength) return kTooLong;
      return text;
    }
    if (pending_.size() > maxLength + 1) {  // keep memory bounded while the line goes on
      tooLong = true;
      pending_.clear();
    }
    // Input has ended, so any last line without a newline is returned as it is.
    if (inputEnded_) {
      if (pending_.empty() && !tooLong) return std::nullopt;
      std::string text;
      text.swap(pending_);
      if (tooLong || text.size() > maxLength) return kTooLong;
      return text;
    }
    char buffer[4096];
    ssize_t n = ::read(inFd_, buffer, sizeof buffer);
    // A read broken by a signal is retried. An error or a zero-byte read both count as end of
    // input.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      inputEnded_ = true;
      continue;
    }
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace mennick
