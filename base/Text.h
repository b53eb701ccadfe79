// Byte-string text helpers with the desktop framework's semantics.
//
// Texts are byte strings; lengths and positions count bytes. Equality, search,
// field splitting and replacing ignore ASCII letter case, as the framework's
// own functions do; the *B variants compare bytes exactly. Positions are
// 1-based and 0 means "not found", like the framework's InStr.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

char asciiLower(char c);
std::string Lowercase(std::string_view text);
std::string Uppercase(std::string_view text);

bool eqNoCase(std::string_view a, std::string_view b);
bool startsWithNoCase(std::string_view text, std::string_view prefix);
bool endsWithNoCase(std::string_view text, std::string_view suffix);

// 0-based byte offset of needle at or after `from`, or npos; ignores case.
size_t findNoCase(std::string_view haystack, std::string_view needle, size_t from = 0);

// The framework's InStr: 1-based position of needle, 0 when absent. An empty
// needle is found at the start position. `start` is 1-based.
size_t InStr(std::string_view haystack, std::string_view needle);
size_t InStr(size_t start, std::string_view haystack, std::string_view needle);
size_t InStrB(size_t start, std::string_view haystack, std::string_view needle);

// Fields split at every occurrence of `separator` (ignoring case), counted
// from 1. An empty text has 0 fields; any other text has one more field than
// it has separators, empty fields included. A field past the end is "".
int CountFields(std::string_view text, std::string_view separator);
std::string NthField(std::string_view text, std::string_view separator, int n);
std::vector<std::string> Split(std::string_view text, std::string_view separator);
std::string Join(const std::vector<std::string>& fields, std::string_view separator);

// Blanks, tabs, carriage returns and line feeds at either end.
std::string Trim(std::string_view text);
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);

// Every occurrence of `from` replaced, ignoring case (ReplaceAll) or exactly
// (ReplaceAllB). An empty `from` leaves the text as it is.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
std::string ReplaceAllB(std::string_view text, std::string_view from, std::string_view to);

// Mid counts from 1; a start past the end gives "". Negative or missing
// lengths run to the end.
std::string Mid(std::string_view text, long long start, long long length = -1);
std::string Left(std::string_view text, long long count);
std::string Right(std::string_view text, long long count);

// The leading decimal number of a text (blanks skipped, optional sign,
// digits, fraction, exponent); 0 when none. Independent of the locale.
double Val(std::string_view text);

std::string Chr(int code);       // one byte
int Asc(std::string_view text);  // first byte 0..255, or -1 for an empty text

}  // namespace tovrin
