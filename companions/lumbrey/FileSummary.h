// What the previewer learns about a file before it shows it: its name,
// type, size, and which of its views suits it.
#pragma once

#include <QByteArray>
#include <QString>

#include "Documents.h"

namespace lumbrey {

enum class View {
  Picture,  // a format that Qt's image readers take
  Pdf,      // a PDF: its first page
  Package,  // an OpenDocument or Office Open XML file: its thumbnail, else its text
  Text,     // text, its encoding guessed
  Media,    // sound or video: handed to the desktop's default application
  Bytes,    // everything else: a hex view
  Refused,  // not a regular file, or unreadable: nothing is shown
};

struct FileSummary {
  QString path;
  QString name;
  QString type;  // the type as the desktop names it ("JPEG image"), or why it is refused
  qint64 size = 0;
  View view = View::Refused;
  QByteArray head;      // the file's first bytes (up to kShownBytes), for the text and hex views
  bool cut = false;     // the file is longer than `head`
  QByteArray document;  // the whole file, for a PDF or a package (up to kLargestDocument)
};

// Up to this many bytes are shown as text or hex.
inline constexpr qint64 kShownBytes = 4 * 1024 * 1024;

// Opens the file without following a link and looks at it; only a regular
// file gets a view.
FileSummary Summarise(const QByteArray& localPath);

}  // namespace lumbrey
