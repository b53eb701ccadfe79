/*
 * Text and number helpers over byte strings, all without state: padding, size and number
 * formatting through fw::Format, byte masking, bash quoting and joining.
 */
#include "shared/StringHelpers.h"

#include <cmath>

#include "framework/NumberFormat.h"
#include "base/Text.h"
#include "shared/LanguageStrings.h"

namespace gVarnholtGlobals1 {

std::string Str_Pad(std::string_view text, int32_t length, int32_t padCode) {
  if (length <= 0) return {};
  const size_t wanted = static_cast<size_t>(length);
  if (wanted <= text.size()) return std::string(text.substr(0, wanted));
  // The pad run doubles until it covers the wanted length; e.g. "ab" padded to 10 with a one-byte
  // pad grows the run 1, 2, 4, 8, 16 bytes, and the 18-byte result is cut to 10.
  std::string run = tovrin::Chr(padCode);
  while (run.size() < wanted) run += run;
  std::string padded(text);
  padded += run;
  padded.resize(wanted);
  return padded;
}

std::string Str_FormatByteCount(double byteCount) {
  namespace texts = gVarnholtLanguageStrings;
  constexpr double kKB = 1024.0, kMB = kKB * 1024.0, kGB = kMB * 1024.0;
  const double magnitude = std::fabs(byteCount);
  // Bands are chosen by magnitude, so -1536 falls in the KB band and prints -1.5 before the KB
  // caption.
  if (magnitude < kKB) return Str_Format(byteCount, ",#") + " " + texts::kCaption_Bytes();
  if (magnitude < kMB) return Str_Format(byteCount / kKB, ",#.0") + " " + texts::kCaption_KB();
  if (magnitude < kGB) return Str_Format(byteCount / kMB, ",#.0") + " " + texts::kCaption_MB();
  return Str_Format(byteCount / kGB, ",#.00") + " " + texts::kCaption_GB();
}

// Exact: a double would lose the digits of numbers past 2^53.
std::string Str_Num(uint64_t value) { return std::to_string(value); }
std::string Str_Num(double value, std::string_view pattern) { return Str_Format(value, pattern); }
std::string Str_Format(double value) { return Str_Format(value, "#"); }
std::string Str_Format(double value, std::string_view pattern) {
  return fw::Format(value, pattern);
}

std::string Str_Asciify(std::string_view text) {
  std::string clean(text);
  for (char& byte : clean) {
    const unsigned char code = static_cast<unsigned char>(byte);
    // Byte 127 is kept, since only codes above 127 count as outside.
    if (code < 32 || code > 127) byte = '.';
  }
  return clean;
}

std::string Str_EscapeChars(std::string_view text) {
  std::string quoted = "$'";
  // The worst case per byte is four bytes (backslash and three octal digits), plus three for the
  // quotes.
  quoted.reserve(text.size() * 4 + 3);
  for (char byte : text) {
    if (byte == '/') {
      quoted += '/';
      continue;
    }
    unsigned code = static_cast<unsigned char>(byte);
    char digits[3];
    int count = 0;
    // Digits come out lowest first and are emitted in reverse, without leading zeros; 255 fills
    // all three places ("377"), and a zero byte gives "\0".
    do {
      digits[count++] = static_cast<char>('0' + code % 8);
      code /= 8;
    } while (code != 0);
    quoted += '\\';
    while (count > 0) quoted += digits[--count];
  }
  quoted += '\'';
  return quoted;
}

std::string Str_Hyphenate(std::string_view first, std::string_view second) {
  if (!first.empty() && !second.empty())
    return gVarnholtLanguageStrings::concatenate(first, " - ", second);
  return gVarnholtLanguageStrings::concatenate(first, second);
}

std::string Str_MakeUTF(std::string_view text) { return std::string(text); }

}  // namespace gVarnholtGlobals1
