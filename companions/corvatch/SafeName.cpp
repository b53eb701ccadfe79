#include "SafeName.h"

#include <QString>
#include <QStringList>

#include <charconv>

namespace corvatch {
namespace {

bool isForbidden(char32_t c) {
  return c == '/' || c == '\\' || c == '?' || c == '*' || c == ':' || c == '<' || c == '>' ||
         c == '|' || c == '"';
}

// Device names that Windows refuses as a name or as a stem.
bool isReservedDeviceName(const QString& stem) {
  static const QStringList reserved = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  const QString upper = stem.toUpper();
  if (reserved.contains(upper)) return true;
  return upper.size() == 4 && (upper.startsWith("COM") || upper.startsWith("LPT")) &&
         upper[3] >= '1' && upper[3] <= '9';
}

// Drops blanks and dots at both ends, so the name neither starts with a dot
// nor ends with a dot or blank.
QString trimBlanksAndDots(const QString& text) {
  qsizetype from = 0, to = text.size();
  while (from < to && (text[from] == ' ' || text[from] == '.')) ++from;
  while (to > from && (text[to - 1] == ' ' || text[to - 1] == '.')) --to;
  return text.mid(from, to - from);
}

// The longest start of `utf8` of at most `bytes` bytes that ends on a
// character boundary.
std::string_view cutAtCharacter(std::string_view utf8, size_t bytes) {
  if (utf8.size() <= bytes) return utf8;
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
  return utf8.substr(0, end);
}

}  // namespace

std::string SafeStem(std::string_view text) {
  // Invalid UTF-8 decodes to U+FFFD, which is dropped with the other
  // characters that have no business in a name.
  const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QString clean;
  bool blankPending = false;
  for (char32_t c : decoded.toUcs4()) {
    const auto category = QChar::category(c);
    const bool blank = QChar::isSpace(c) || category == QChar::Other_Control ||
                       category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
    if (blank) {
      blankPending = !clean.isEmpty();
      continue;
    }
    if (c == 0xFFFD || category == QChar::Other_Format || category == QChar::Other_Surrogate ||
        category == QChar::Other_NotAssigned || category == QChar::Other_PrivateUse)
      continue;
    if (blankPending) clean += ' ';
    blankPending = false;
    if (isForbidden(c))
      clean += '_';
    else
      clean += QString::fromUcs4(&c, 1);
  }
  clean = trimBlanksAndDots(clean.normalized(QString::NormalizationForm_C));
  if (isReservedDeviceName(clean)) clean += '_';
  return clean.toStdString();
}

bool IsKeepableExtension(std::string_view extension) {
  return extension.size() <= 16 && SafeStem(extension) == extension &&
         !isReservedDeviceName(QString::fromUtf8(extension.data(), extension.size()));
}

std::string CandidateName(std::string_view stem, std::string_view extension, unsigned n) {
  std::string tail = n > 1 ? " (" + std::to_string(n) + ")" : "";
  if (!extension.empty()) tail += "." + std::string(extension);
  if (tail.size() >= kMaxNameBytes) return {};
  const std::string_view cut = cutAtCharacter(stem, kMaxNameBytes - tail.size());
  // cutting may leave a blank or dot at the end; the same rule applies again
  const std::string shortened =
      trimBlanksAndDots(QString::fromUtf8(cut.data(), cut.size())).toStdString();
  return shortened.empty() ? std::string() : shortened + tail;
}

bool IsCandidateName(std::string_view name, std::string_view stem, std::string_view extension) {
  if (name == CandidateName(stem, extension, 1)) return true;
  // "... (n).ext": read n back and compare with that candidate
  const size_t tail = extension.empty() ? name.size() : name.size() - extension.size() - 1;
  if (tail > name.size() || tail < 4 || name[tail - 1] != ')') return false;
  const size_t open = name.rfind(" (", tail);
  if (open == std::string_view::npos) return false;
  unsigned n = 0;
  const auto [end, error] = std::from_chars(name.data() + open + 2, name.data() + tail - 1, n);
  return error == std::errc() && end == name.data() + tail - 1 && n > 1 &&
         name == CandidateName(stem, extension, n);
}

std::string CaseKey(std::string_view name) {
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
      .toCaseFolded()
      .toStdString();
}

SplitName SplitExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {std::string(name), {}};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

}  // namespace corvatch
