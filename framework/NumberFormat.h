// The framework's number formatter for picture patterns.
//
// In a pattern "#" stands for digits, "," asks for thousands grouping and "."
// places the decimal point; after the point "0" is a decimal that always
// shows and "#" one that shows only when it is not a trailing zero. The value
// is rounded to the decimals the pattern shows (halves away from zero).
// Grouping and decimal characters follow the user's locale, except that a
// pattern without "," and "." ("#") prints plain ASCII digits in every locale.
// Zero prints as "0".
#pragma once

#include <string>
#include <string_view>

class QLocale;

namespace fw {

std::string Format(double value, std::string_view pattern);
std::string Format(double value, std::string_view pattern, const QLocale& locale);

}  // namespace fw
