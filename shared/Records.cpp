/*
 * Builds and reads the byte forms of records: Prefs_MakeLine frames the key and the value with
 * 4-byte lengths, and Str_ReturnLong reads such lengths back.
 */
#include "shared/Records.h"

#include "base/Text.h"

namespace gVarnholtGlobals1 {

namespace {
std::string bigEndian(uint64_t value, int width) {
  std::string bytes(static_cast<size_t>(width), '\0');
  // Fills from the last byte backwards, shifting out 8 bits each time: 258 at width 4 gives 00 00
  // 01 02.
  for (int i = width - 1; i >= 0; --i, value >>= 8)
    bytes[static_cast<size_t>(i)] = static_cast<char>(value & 0xFF);
  return bytes;
}
}  // namespace

std::string Prefs_MakeLine(std::string_view key, std::string_view value) {
  std::string record = Str_MakeLong(static_cast<uint32_t>(key.size()));
  record += key;
  record += Str_MakeLong(static_cast<uint32_t>(value.size()));
  record += value;
  return record;
}

std::string Str_MakeLong(uint32_t value) { return bigEndian(value, 4); }
std::string Str_MakeLongLong(uint64_t value) { return bigEndian(value, 8); }

uint64_t Str_ReturnLong(std::string_view data) {
  switch (data.size()) {
    case 1:
    case 2:
    case 4:
    case 8:
      break;
    default:
      return 0;
  }
  uint64_t value = 0;
  // Each byte shifts the total left by 8, so 00 00 01 02 reads as 258.
  for (char byte : data) value = (value << 8) | static_cast<unsigned char>(byte);
  return value;
}

std::string Str_MakeBoolean(bool value) { return value ? "true" : "false"; }
bool Str_ReturnBoolean(std::string_view text) { return tovrin::eqNoCase(text, "true"); }

}  // namespace gVarnholtGlobals1
