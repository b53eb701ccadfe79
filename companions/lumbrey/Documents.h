// What the previewer shows of a document: a PDF's first page, drawn by
// poppler's C++ interface, and an OpenDocument or Office Open XML file's
// embedded thumbnail or, without one, its text, read from the ZIP package
// through libzip. Each works on the file's bytes in memory (the file was
// opened once, without following a link) and gives nothing for a damaged,
// locked or empty document.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace lumbrey {

// Documents longer than this are not drawn; their bytes are shown instead.
inline constexpr qint64 kLargestDocument = 64 * 1024 * 1024;

// The first page, about `height` pixels high; a null image when the PDF
// cannot be read or drawn, and `locked` too when a password protects it.
struct PdfPage {
  QImage image;
  bool locked = false;
};
PdfPage PdfFirstPage(const QByteArray& pdf, int height);

struct PackageView {
  QImage thumbnail;  // the package's own preview picture, when it has one
  QString text;      // its text, one paragraph a line, when it has no thumbnail
};

// The thumbnail of an OpenDocument ("Thumbnails/thumbnail.png") or Office
// Open XML package ("docProps/thumbnail.jpeg"), else the text of its
// document, sheets' strings or slides; both empty when the ZIP cannot be
// read or holds neither.
PackageView ReadPackage(const QByteArray& zip);

}  // namespace lumbrey
