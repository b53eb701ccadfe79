// The web version check's reading of the maker's reply: the reply is
// collected piece by piece (bounded in size) and judged once it is whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ETPhoneHomeModule {

inline constexpr std::string_view kVersionMarker = "Current Version:";

// The text after the marker, to the end of the reply, when the reply holds
// the marker exactly once (letter case ignored); nothing otherwise.
std::optional<std::string> ServerVersionText(std::string_view reply);

// Whether the server's version text names a newer version than the build's.
// Each text reads as a main number (before its first "b") and a beta number
// (between its first and second "b"), each the decimal number at the start of
// that part (blanks and line ends skipped; "7.0.1" reads as 7.0). Newer: an
// equal text (case ignored) never; else a greater main number, a greater beta
// number, or a "b" in the server's text when the build's has none.
bool IsNewerVersion(std::string_view build, std::string_view server);

// Collects the reply to one request.
class VersionReply {
 public:
  static constexpr size_t kLimit = 64 * 1024;
  enum class State { Collecting, Complete, TooLarge };

  // Adds a piece. Complete once the header's Content-Length of body bytes
  // has arrived; TooLarge (and nothing kept) once more than kLimit bytes came.
  State Append(std::string_view piece);
  const std::string& Text() const { return text_; }
  bool Empty() const { return text_.empty(); }
  void Clear() { text_.clear(); }

 private:
  bool whole() const;
  std::string text_;
};

}  // namespace ETPhoneHomeModule
