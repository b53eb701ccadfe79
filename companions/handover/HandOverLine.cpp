// The escaped one-line form of a hand-over path.
#include "HandOver.h"

namespace handover {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Plain bytes run from "!" to "~", leaving out "%". The blank, control bytes, "%" and every byte
// from 0x80 up are escaped.
bool isPlain(unsigned char byte) { return byte > ' ' && byte <= '~' && byte != '%'; }

int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -1;
}

}  // namespace

std::string EncodePath(std::string_view path) {
  std::string line;
  line.reserve(path.size());
  for (const char character : path) {
    const auto byte = static_cast<unsigned char>(character);
    if (isPlain(byte)) {
      line += character;
    } else {
      // Each escaped byte becomes "%" and two upper-case hex digits, high nibble first: a blank
      // becomes "%20", "%" becomes "%25".
      line += '%';
      line += kHexDigits[byte >> 4];
      line += kHexDigits[byte & 0x0F];
    }
  }
  return line;
}

std::optional<std::string> DecodeLine(std::string_view line) {
  std::string path;
  path.reserve(line.size());
  for (size_t at = 0; at < line.size(); ++at) {
    const auto byte = static_cast<unsigned char>(line[at]);
    if (isPlain(byte)) {
      path += line[at];
      continue;
    }
    // Any byte that is neither plain nor the start of a full three-byte escape refuses the line,
    // so a raw blank, a CR, or a "%" with fewer than two bytes after it gives nullopt.
    if (byte != '%' || line.size() - at < 3) return std::nullopt;
    const int high = hexValue(line[at + 1]);
    const int low = hexValue(line[at + 2]);
    // Lower-case hex digits are accepted as well. "%00" is refused, so the decoded text never
    // holds NUL.
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    path += static_cast<char>(high * 16 + low);
    at += 2;
  }
  return path;
}

std::optional<std::string> DecodePath(std::string_view line) {
  std::optional<std::string> path = DecodeLine(line);
  if (!path || path->empty() || path->front() != '/') return std::nullopt;
  return path;
}

}  // namespace handover
