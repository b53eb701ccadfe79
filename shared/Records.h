// gVarnholtGlobals1: length-prefixed key/value records and the encodings of
// their values. A record is a 4-byte big-endian key length, the key bytes, a
// 4-byte big-endian value length and the value bytes; records follow each
// other with nothing between them. Used by the preferences file, the result
// archive and the serialised property record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gVarnholtGlobals1 {

std::string Prefs_MakeLine(std::string_view key, std::string_view value);

std::string Str_MakeLong(uint32_t value);      // 4 bytes, big-endian
std::string Str_MakeLongLong(uint64_t value);  // 8 bytes, big-endian

// Big-endian number of 1, 2, 4 or 8 bytes; any other length gives 0.
uint64_t Str_ReturnLong(std::string_view data);

std::string Str_MakeBoolean(bool value);        // "true" or "false"
bool Str_ReturnBoolean(std::string_view text);  // "true" in any letter case

}  // namespace gVarnholtGlobals1
