#include "Documents.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include "base/ZipPackage.h"

#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

namespace lumbrey {

namespace {

// A part of a package larger than this is left unread.
constexpr uint64_t kLargestPart = 32 * 1024 * 1024;
// Slides read for a presentation's text.
constexpr int kMostSlides = 200;
constexpr double kMostDotsPerInch = 200;

// The part `name` of a package, whole; nothing when it is missing, damaged or too large.
std::optional<QByteArray> readPart(zip_t* archive, const char* name) {
  const std::optional<std::string> part = tovrin::ReadZipMember(archive, name, kLargestPart);
  if (!part) return std::nullopt;
  return QByteArray::fromStdString(*part);
}

// The text of a document part: its character data, a line for each
// paragraph (ODF's text:p and text:h, Word's w:p, a sheet's shared string),
// tabs, line breaks and ODF's runs of blanks kept. Field codes and deleted
// text are left out.
QString textOfXml(const QByteArray& xml) {
  static const QSet<QString> paragraphs = {"p", "h", "si"};
  static const QSet<QString> skipped = {"instrText", "delText"};
  QXmlStreamReader reader(xml);
  QString text;
  int skipping = 0;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement: {
        const QStringView name = reader.name();
        if (skipped.contains(name.toString())) ++skipping;
        if (name == QLatin1String("tab")) text += '\t';
        if (name == QLatin1String("br") || name == QLatin1String("line-break")) text += '\n';
        if (name == QLatin1String("s")) text += ' ';
        break;
      }
      case QXmlStreamReader::EndElement:
        if (skipped.contains(reader.name().toString())) --skipping;
        if (paragraphs.contains(reader.name().toString())) text += '\n';
        break;
      case QXmlStreamReader::Characters:
        // Blanks between the markup's own lines are its layout, not the text's.
        if (skipping == 0 && !(reader.isWhitespace() && reader.text().contains('\n')))
          text += reader.text();
        break;
      default:
        break;
    }
  }
  return text.trimmed();
}

QImage thumbnailOf(zip_t* archive) {
  for (const char* name :
       {"Thumbnails/thumbnail.png", "docProps/thumbnail.jpeg", "docProps/thumbnail.png"}) {
    if (const std::optional<QByteArray> data = readPart(archive, name)) {
      const QImage image = QImage::fromData(*data);
      if (!image.isNull()) return image;
    }
  }
  return {};
}

QString textOf(zip_t* archive) {
  QString text;
  const auto add = [&](const char* name) {
    if (const std::optional<QByteArray> xml = readPart(archive, name)) {
      const QString part = textOfXml(*xml);
      if (!part.isEmpty()) text += (text.isEmpty() ? "" : "\n\n") + part;
      return true;
    }
    return false;
  };
  for (const char* part : {"content.xml", "word/document.xml", "xl/sharedStrings.xml"}) add(part);
  for (int slide = 1; slide <= kMostSlides; ++slide)
    if (!add(("ppt/slides/slide" + std::to_string(slide) + ".xml").c_str())) break;
  return text;
}

void quietPoppler() {
  static std::once_flag once;
  std::call_once(
      once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

}  // namespace

PdfPage PdfFirstPage(const QByteArray& pdf, int height) {
  if (pdf.size() > kLargestDocument || !poppler::page_renderer::can_render()) return {};
  quietPoppler();
  const std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(pdf.constData(), static_cast<int>(pdf.size())));
  if (document && document->is_locked()) return {.image = {}, .locked = true};
  if (!document || document->pages() < 1) return {};
  const std::unique_ptr<poppler::page> page(document->create_page(0));
  if (!page) return {};
  const double points = page->page_rect().height();
  if (points <= 0) return {};
  const double dpi = std::min(kMostDotsPerInch, 72.0 * height / points);
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
  renderer.set_image_format(poppler::image::format_argb32);
  const poppler::image drawn = renderer.render_page(page.get(), dpi, dpi);
  if (!drawn.is_valid()) return {};
  return {.image = QImage(reinterpret_cast<const uchar*>(drawn.const_data()), drawn.width(),
                          drawn.height(), drawn.bytes_per_row(), QImage::Format_ARGB32)
                       .copy()};  // the renderer's buffer goes with `drawn`
}

PackageView ReadPackage(const QByteArray& zip) {
  PackageView view;
  if (zip.size() > kLargestDocument) return view;
  const tovrin::ZipPackage archive =
      tovrin::OpenZipBytes(zip.constData(), static_cast<size_t>(zip.size()));
  if (!archive) return view;
  view.thumbnail = thumbnailOf(archive.get());
  if (view.thumbnail.isNull()) view.text = textOf(archive.get());
  return view;
}

}  // namespace lumbrey
