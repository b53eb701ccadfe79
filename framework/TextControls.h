// Text controls whose texts break lines at carriage returns, as the
// program's texts do. A line feed, or CR LF, read back from the control
// comes out as one carriage return.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

#include <string>
#include <string_view>

namespace fw {

// A byte string (UTF-8) as Qt's text.
QString ToQString(std::string_view text);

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

// A one-line editable text field.
class TextField : public QLineEdit {
 public:
  explicit TextField(QWidget* parent = nullptr);
  std::string Text() const { return text().toStdString(); }
  void SetText(std::string_view text) { setText(ToQString(text)); }
  // Selects `length` characters from `start` (0 the first).
  void SetSelection(int start, int length) { setSelection(start, length); }

  std::function<void()> TextChange;  // by the user or the program
};

}  // namespace fw
