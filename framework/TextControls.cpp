/*
 * Converts between the program's UTF-8 texts, which end lines with CR, and Qt's line-feed text.
 * Wraps Qt label, plain-text and line-edit widgets so their getters and setters go through that
 * conversion.
 */
#include "framework/TextControls.h"

#include <QTextCursor>

namespace fw {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString ToDisplayLines(std::string_view text) {
  QString lines = ToQString(text);
  // CR LF is replaced first so it becomes one line feed: "a\r\nb" gives "a\nb", not the "a\n\nb"
  // that replacing CR first would give.
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return lines;
}

std::string FromDisplayLines(const QString& text) {
  QString lines = text;
  lines.replace(QLatin1Char('\n'), QLatin1Char('\r'));
  return lines.toStdString();
}

StaticText::StaticText(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
}

TextArea::TextArea(QWidget* parent) : QPlainTextEdit(parent) { setTabChangesFocus(true); }

void TextArea::AppendText(std::string_view text) {
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(ToDisplayLines(text));
}

TextField::TextField(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this] {
    if (TextChange) TextChange();
  });
}

}  // namespace fw
