/*
 * Turns a picture pattern into a NumberPicture of grouping and decimal counts, rounds the value to
 * that many decimals, prints it with snprintf, then trims optional trailing zeros and inserts the
 * locale's separators.
 */
#include "framework/NumberFormat.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <cstdio>

namespace fw {

namespace {

struct NumberPicture {
  bool grouping = false;
  int fixedDecimals = 0;     // "0" after the point
  int optionalDecimals = 0;  // "#" after the point
};

NumberPicture parsePicture(std::string_view pattern) {
  NumberPicture picture;
  size_t point = pattern.find('.');
  std::string_view whole = pattern.substr(0, point);
  // Only a comma before the point asks for grouping; one after it is ignored.
  picture.grouping = whole.find(',') != std::string_view::npos;
  if (point != std::string_view::npos) {
    for (char c : pattern.substr(point + 1)) {
      if (c == '0')
        ++picture.fixedDecimals;
      else if (c == '#')
        ++picture.optionalDecimals;
    }
  }
  return picture;
}

std::string groupDigits(const std::string& digits, const std::string& separator) {
  std::string out;
  // The first group takes the leftover digits: "1234567" gives "1,234,567", and "123456", with no
  // leftover, starts with a full group of three.
  size_t lead = digits.size() % 3;
  if (lead == 0) lead = 3;
  out.append(digits, 0, lead);
  for (size_t i = lead; i < digits.size(); i += 3) {
    out.append(separator);
    out.append(digits, i, 3);
  }
  return out;
}

}  // namespace

std::string Format(double value, std::string_view pattern) {
  return Format(value, pattern, QLocale());
}

std::string Format(double value, std::string_view pattern, const QLocale& locale) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  const NumberPicture picture = parsePicture(pattern);
  const int decimals = picture.fixedDecimals + picture.optionalDecimals;
  const bool localised = picture.grouping || decimals > 0;

  // Round half away from zero at the shown decimals, then print exactly.
  const double scale = std::pow(10.0, decimals);
  double magnitude = std::round(std::fabs(value) * scale) / scale;
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, magnitude);
  std::string text(buffer);
  std::string whole = text.substr(0, text.find('.'));
  std::string fraction = decimals > 0 ? text.substr(text.find('.') + 1) : std::string();
  // For "#,##0.0#" and 1234.5: decimals is 2, the print is "1234.50", and the fraction trims to
  // "5" since only one decimal is fixed, giving "1,234.5" in a comma-and-point locale.
  while (static_cast<int>(fraction.size()) > picture.fixedDecimals && !fraction.empty() &&
         fraction.back() == '0')
    fraction.pop_back();

  // A value that rounds to zero loses its sign: -0.004 with "#.##" prints "0".
  const bool negative = value < 0 && (magnitude != 0);
  std::string out = negative ? "-" : "";
  // Without grouping or decimals the locale's characters are never used.
  if (!localised) return out + whole;
  const std::string group = locale.groupSeparator().toStdString();
  const std::string point = locale.decimalPoint().toStdString();
  out += picture.grouping ? groupDigits(whole, group) : whole;
  if (!fraction.empty()) out += point + fraction;
  return out;
}

}  // namespace fw
