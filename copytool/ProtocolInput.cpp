#include "ProtocolInput.h"

#include <limits>

namespace ombrin {

namespace {

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool isDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

AnswerStatus ProtocolInput::dropRestOfLine() {
  for (int c = std::getc(stream_); c != '\n'; c = std::getc(stream_)) {
    if (c == EOF) return AnswerStatus::EndOfInput;
  }
  return AnswerStatus::Malformed;
}

AnswerStatus ProtocolInput::finishLine() {
  int c = std::getc(stream_);
  while (isBlank(c)) c = std::getc(stream_);
  if (c == '\n' || c == EOF)
    return AnswerStatus::Ok;  // at the end of input the next read ends the tool
  std::ungetc(c, stream_);
  return dropRestOfLine();
}

Answer<std::int64_t> ProtocolInput::readNumber(std::int64_t min, std::int64_t max,
                                               bool skipLineEnds) {
  int c = std::getc(stream_);
  while (isBlank(c) || (skipLineEnds && c == '\n')) c = std::getc(stream_);
  if (c == EOF) return {AnswerStatus::EndOfInput, 0};

  const bool negative = c == '-';
  if (c == '-' || c == '+') c = std::getc(stream_);
  if (!isDigit(c)) {
    if (c != EOF) std::ungetc(c, stream_);
    return {dropRestOfLine(), 0};
  }

  // Accumulated negatively so that the most negative value fits too.
  std::int64_t value = 0;
  bool overflow = false;
  for (; isDigit(c); c = std::getc(stream_)) {
    const int digit = c - '0';
    if (value < (kInt64Min + digit) / 10)
      overflow = true;
    else
      value = value * 10 - digit;
  }
  if (c != EOF) std::ungetc(c, stream_);

  if (!negative) {
    if (value == kInt64Min)
      overflow = true;
    else
      value = -value;
  }
  if (overflow || value < min || value > max) return {dropRestOfLine(), 0};
  return {AnswerStatus::Ok, value};
}

Answer<std::int32_t> ProtocolInput::readInt32() {
  const auto number = readNumber(std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max(), true);
  return {number.status, static_cast<std::int32_t>(number.value)};
}

Answer<std::int64_t> ProtocolInput::readInt64() {
  auto number = readNumber(kInt64Min, kInt64Max, true);
  if (number.ok()) number.status = finishLine();
  return number;
}

Answer<OffsetAndLength> ProtocolInput::readOffsetAndLength() {
  const auto offset = readNumber(kInt64Min, kInt64Max, true);
  if (!offset.ok()) return {offset.status, {}};
  const int separator = std::getc(stream_);
  if (separator == EOF) return {AnswerStatus::EndOfInput, {}};
  if (separator != ',') {
    std::ungetc(separator, stream_);
    return {dropRestOfLine(), {}};
  }
  const auto length = readNumber(kInt64Min, kInt64Max, false);
  if (!length.ok()) return {length.status, {}};
  const AnswerStatus end = finishLine();
  return {end, end == AnswerStatus::Ok ? OffsetAndLength{offset.value, length.value}
                                       : OffsetAndLength{}};
}

Answer<PathLine> ProtocolInput::readPathLine(std::size_t maxChars) {
  if (std::getc(stream_) == EOF) return {AnswerStatus::EndOfInput, {}};
  PathLine line;
  for (int c = std::getc(stream_); c != '\n'; c = std::getc(stream_)) {
    if (c == EOF) return {AnswerStatus::EndOfInput, {}};
    if (line.text.size() < maxChars)
      line.text.push_back(static_cast<char>(c));
    else
      line.tooLong = true;
  }
  return {AnswerStatus::Ok, std::move(line)};
}

}  // namespace ombrin
