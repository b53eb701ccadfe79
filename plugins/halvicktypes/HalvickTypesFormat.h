// The custom-format file "HalvickTypes": what the program writes and the
// scanner (Mennick -c) reads. Plain C++ so that both link the one copy.
//
// The file is the AES encoding (plugins/Aes.h) of a text of entries, each
// "filetype:" CR "name:" NAME CR, then definition lines ending in CR, then
// one more CR. The key text is part of the file format, the same on both
// sides; it keeps the file from casual reading and protects no secret. An
// empty file is the empty text: no custom formats.
//
// This header holds the file's limits and its name rules, which need no
// cipher; HalvickTypesCodec.h encodes and decodes the file (on libcrypto).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halvicktypes {

inline constexpr std::string_view kKeyText = "73918264050718293645102938475610";
inline constexpr std::string_view kEntrySeparator = "filetype:\rname:";
// The scanner reads no larger file and uses no more entries.
inline constexpr size_t kMaxFileSize = 1024 * 1024;
inline constexpr size_t kMaxEntries = 256;
inline constexpr size_t kMaxNameLength = 64;

// The one name rule of custom formats, for the program when it stores a name
// and for the scanner when it reads one: the name becomes one safe path
// component and a safe field of a scanner line, and nothing else changes.
// Bytes below 32 and from 127 on become ".", "/" and "," become "-", a name
// that is "." or ".." becomes "-" or "--", and the name is cut to
// kMaxNameLength bytes. The empty name stays empty; each side puts its own
// word for "unknown" in its place.
std::string SafeFormatName(std::string_view name);

// Whether the scanner names a custom format's files with this extension: 1
// to kMaxExtensionLength letters or digits. Any other is left out.
inline constexpr size_t kMaxExtensionLength = 8;
bool UsableExtension(std::string_view extension);

}  // namespace halvicktypes
