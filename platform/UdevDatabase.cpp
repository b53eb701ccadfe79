/*
 * Reads the properties udev recorded for one block device and decodes udev's \xHH escapes. Only
 * the "E:" lines of the record become key/value pairs; a missing record gives an empty map.
 */
#include "platform/UdevDatabase.h"

#include "platform/FileReading.h"

#include "base/Text.h"

namespace platform {

UdevProperties ReadUdevProperties(const SystemPaths& paths, unsigned major, unsigned minor) {
  UdevProperties properties;
  const auto text = ReadTextFile(
      paths.udevData + "/b" + std::to_string(major) + ":" + std::to_string(minor), 256 * 1024);
  if (!text) return properties;
  for (const std::string& line : tovrin::Split(*text, "\n")) {
    if (line.rfind("E:", 0) != 0) continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    // The key runs from after "E:" to the first '=', and the value is the rest, so
    // "E:ID_FS_LABEL=a=b" stores "a=b" under "ID_FS_LABEL". A repeated key keeps its last value.
    properties[line.substr(2, equals - 2)] = line.substr(equals + 1);
  }
  return properties;
}

static int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = tovrin::asciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodeUdevEscapes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The escape is decoded only when two hex digits follow "\x", so "My\x20Disk" becomes "My
    // Disk", while a short or invalid escape is copied literally.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
        hexValue(text[i + 2]) >= 0 && hexValue(text[i + 3]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 2]) * 16 + hexValue(text[i + 3]));
      // This skips the 'x' and both digits, and the loop's increment then moves past the escape.
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace platform
