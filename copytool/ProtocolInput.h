#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace ombrin {

// How reading one answer ended.
enum class AnswerStatus {
  Ok,
  Malformed,   // not the expected number(s); the rest of the line was dropped
  EndOfInput,  // the driver closed its side: the tool ends
};

template <typename Value>
struct Answer {
  AnswerStatus status = AnswerStatus::EndOfInput;
  Value value{};
  bool ok() const { return status == AnswerStatus::Ok; }
};

struct OffsetAndLength {
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

struct PathLine {
  std::string text;
  bool tooLong = false;  // the line held more characters than the path may have
  bool usable() const { return !tooLong && text.find('\0') == std::string::npos; }
};

// Reads the driver's answers from one input stream. Numbers are decimal with
// an optional sign, leading blanks and line ends skipped; anything else, or a
// number that does not fit its type, is Malformed and never yields a value.
// The command number leaves the rest of its line in the stream (a path line
// follows it after one dropped character); the block size and the range must
// fill their line, up to blanks.
class ProtocolInput {
 public:
  explicit ProtocolInput(std::FILE* stream) : stream_(stream) {}

  Answer<std::int32_t> readInt32();
  Answer<std::int64_t> readInt64();
  // Two numbers joined by a comma with no blank between the first and it.
  Answer<OffsetAndLength> readOffsetAndLength();
  // Drops the one character left after the command number, then takes the
  // rest of the line verbatim. At most maxChars characters form a path; a
  // longer line is read to its end and marked tooLong.
  Answer<PathLine> readPathLine(std::size_t maxChars);

 private:
  Answer<std::int64_t> readNumber(std::int64_t min, std::int64_t max, bool skipLineEnds);
  AnswerStatus finishLine();
  AnswerStatus dropRestOfLine();

  std::FILE* stream_;
};

}  // namespace ombrin
