// PreferencesModule1: the encoded form of the preferences file.
//
//   bytes 0..15   VarnholtEncode(file key, fixed key)
//   bytes 16..    VarnholtEncode(body, file key)
//
// The body is a run of length-prefixed records (Records.h). The file key is
// made anew for every write; the fixed key is a setting (Prefs_FixedKey).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace PreferencesModule1 {

inline constexpr std::string_view kDefaultFixedKey = "MFHGWYTZDKQRVLNB";
inline constexpr size_t kFileKeyLength = 16;

// The key that encodes each file's own key: $TOVRIN_PREFS_KEY when set and not
// empty, else kDefaultFixedKey. Files written under one key read only under it.
std::string Prefs_FixedKey();

// 16 random characters, each code 64 + trunc(26 * uniform[0,1)): "@" or A..Y.
std::string Prefs_NewFileKey();

std::string Prefs_EncodeFile(std::string_view body, std::string_view fileKey);

// The decoded body, or nothing when the file is shorter than its encoded key.
std::optional<std::string> Prefs_DecodeFile(std::string_view fileBytes);

// The records of a body, in order. Lengths and bytes are cut at the end of the
// body; the walk ends when at most one byte is left, and at a length of 2^31
// or more (only a damaged file has one; that record is dropped).
using Record = std::pair<std::string, std::string>;
std::vector<Record> Prefs_ReadRecords(std::string_view body);

}  // namespace PreferencesModule1
