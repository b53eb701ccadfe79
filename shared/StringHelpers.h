// gVarnholtGlobals1: text and number helpers. Texts are byte strings; every
// length and position counts bytes. Grouping and decimal characters of the
// number patterns follow the user's locale ("#" alone is plain digits).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gVarnholtGlobals1 {

// The text cut to `length` bytes, or right-padded with the byte `padCode`.
// A length of 0 or less gives the empty text.
std::string Str_Pad(std::string_view text, int32_t length, int32_t padCode);

// A size such as "1.5 KB": Bytes below 1024 (",#"), KB and MB (",#.0"),
// GB from 1073741824 on (",#.00"). The unit follows the magnitude; the sign stays.
std::string Str_FormatByteCount(double byteCount);

std::string Str_Num(uint64_t value);  // "#", exact to the last digit
std::string Str_Num(double value, std::string_view pattern);
std::string Str_Format(double value);  // "#"
std::string Str_Format(double value, std::string_view pattern);

// Every byte outside 32..127 replaced by ".", same length.
std::string Str_Asciify(std::string_view text);

// The text in bash's $'...' quoting: every byte but "/" as an octal escape,
// so bash reads back exactly the same bytes ("/tmp/a b" gives
// $'/\164\155\160/\141\40\142'). Callers may append unquoted text after it.
std::string Str_EscapeChars(std::string_view text);

// "first - second", or the one that is not empty.
std::string Str_Hyphenate(std::string_view first, std::string_view second);

// Texts are held as UTF-8 bytes throughout, so this returns the bytes unchanged.
std::string Str_MakeUTF(std::string_view text);

}  // namespace gVarnholtGlobals1
