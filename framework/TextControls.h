// Text controls whose texts break lines at carriage returns, as the
// program's texts do. A line feed, or CR LF, read back from the control
// comes out as one carriage return.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>

#include <string>
#include <string_view>

namespace fw {

// CR and CR LF become the line feed that Qt lays out, and back.
QString ToDisplayLines(std::string_view text);
std::string FromDisplayLines(const QString& text);

// A static text: plain, multi-line, wrapped at its width.
class StaticText : public QLabel {
 public:
  explicit StaticText(QWidget* parent = nullptr);
  std::string Text() const { return FromDisplayLines(text()); }
  void SetText(std::string_view text) { setText(ToDisplayLines(text)); }
};

// A multi-line editable text area of plain text.
class TextArea : public QPlainTextEdit {
 public:
  explicit TextArea(QWidget* parent = nullptr);
  std::string Text() const { return FromDisplayLines(toPlainText()); }
  void SetText(std::string_view text) { setPlainText(ToDisplayLines(text)); }
  // Adds the text at the end, leaving what is there (typed text included).
  void AppendText(std::string_view text);
};

}  // namespace fw
