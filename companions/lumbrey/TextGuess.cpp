#include "TextGuess.h"

#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace lumbrey {

namespace {

// Decodes strictly; nothing when the bytes are not valid in the encoding.
std::optional<QString> decodeStrictly(const QByteArray& bytes,
                                      QStringConverter::Encoding encoding) {
  QStringDecoder decoder(
      encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInvalidToNull);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

// UTF-16 without a mark: ASCII-range text has a zero in every other byte.
std::optional<QStringConverter::Encoding> utf16ByZeros(const QByteArray& bytes) {
  if (bytes.size() < 4 || bytes.size() % 2 != 0) return std::nullopt;
  qsizetype evenZeros = 0, oddZeros = 0;
  for (qsizetype i = 0; i < bytes.size(); i += 2) {
    evenZeros += bytes[i] == '\0';
    oddZeros += bytes[i + 1] == '\0';
  }
  const qsizetype pairs = bytes.size() / 2;
  if (oddZeros * 10 >= pairs * 9 && evenZeros * 10 < pairs) return QStringConverter::Utf16LE;
  if (evenZeros * 10 >= pairs * 9 && oddZeros * 10 < pairs) return QStringConverter::Utf16BE;
  return std::nullopt;
}

// UTF-8 text holds no NUL; when the bytes were cut short, up to three bytes
// at the end may be the start of a character.
std::optional<QString> utf8Text(const QByteArray& bytes, bool cut) {
  if (bytes.contains('\0')) return std::nullopt;
  const qsizetype droppable = cut ? std::min<qsizetype>(3, bytes.size()) : 0;
  for (qsizetype drop = 0; drop <= droppable; ++drop)
    if (std::optional<QString> text = decodeStrictly(bytes.chopped(drop), QStringConverter::Utf8))
      return text;
  return std::nullopt;
}

}  // namespace

GuessedText DecodeGuessingEncoding(const QByteArray& bytes, bool cut) {
  std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
  if (!encoding) {
    if (std::optional<QString> text = utf8Text(bytes, cut)) return {*text, "UTF-8"};
    encoding = utf16ByZeros(bytes);
  }
  if (encoding) {
    if (std::optional<QString> text = decodeStrictly(bytes, *encoding))
      return {*text, QString::fromLatin1(QStringConverter::nameForEncoding(*encoding))};
  }
  return {QString::fromLatin1(bytes), "ISO-8859-1"};
}

}  // namespace lumbrey
