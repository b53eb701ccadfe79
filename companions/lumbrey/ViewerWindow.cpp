#include "ViewerWindow.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "HexDump.h"
#include "shared/StringHelpers.h"
#include "TextGuess.h"

namespace lumbrey {

namespace {

// A document's first page is drawn this high, in pixels.
constexpr int kPageHeight = 1100;

// A size as the program writes every size: "18.2 KB".
QString sizeText(qint64 size) {
  return QString::fromStdString(gVarnholtGlobals1::Str_FormatByteCount(static_cast<double>(size)));
}

// The picture's size as it is shown, turned as its own orientation says;
// invalid when the reader cannot tell.
QSize upright(const QImageReader& reader) {
  const QSize stored = reader.size();
  return reader.transformation() & QImageIOHandler::TransformationRotate90 ? stored.transposed()
                                                                          : stored;
}

// Reads the picture no larger than it takes to fill `room`: a large JPEG is
// then decoded at a fraction of its size, in a fraction of the time.
QImage readToFit(QImageReader& reader, const QSize& room) {
  const QSize whole = upright(reader);
  if (whole.isValid() && !room.isEmpty() &&
      (whole.width() > room.width() || whole.height() > room.height())) {
    const QSize fitted = whole.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    reader.setScaledSize(turned ? fitted.transposed() : fitted);
  }
  return reader.read();
}

}  // namespace

ViewerWindow::ViewerWindow()
    : name_(new QLabel),
      details_(new QLabel),
      note_(new QLabel),
      pages_(new QStackedWidget),
      picture_(new QLabel),
      text_(new QPlainTextEdit),
      message_(new QLabel) {
  setWindowTitle("Lumbrey");
  QFont bold = name_->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  name_->setFont(bold);
  name_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setMinimumSize(1, 1);
  text_->setReadOnly(true);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  note_->setVisible(false);
  pages_->addWidget(picture_);
  pages_->addWidget(text_);
  pages_->addWidget(message_);

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(name_);
  layout->addWidget(details_);
  layout->addWidget(pages_, 1);
  layout->addWidget(note_);
  setCentralWidget(central);
  resize(720, 560);
}

void ViewerWindow::ShowFile(const FileSummary& file, const QString& shownName) {
  const QString name = shownName.isEmpty() ? file.name : shownName;
  setWindowTitle(name + " - Lumbrey");
  name_->setText(name);
  details_->setText(file.view == View::Refused ? file.type
                                               : file.type + "  \u2014  " + sizeText(file.size));
  note_->setVisible(false);
  image_ = QImage();
  picturePath_.clear();
  switch (file.view) {
    case View::Picture:
      return showPicture(file);
    case View::Pdf:
      return showPdf(file);
    case View::Package:
      return showPackage(file);
    case View::Text:
      return showText(file);
    case View::Bytes:
      return showBytes(file, {});
    case View::Media:
      if (QDesktopServices::openUrl(QUrl::fromLocalFile(file.path))) {
        shownView_ = View::Media;
        return showMessage("Sound or video: it plays in the desktop's default application.");
      }
      return showBytes(file, "No application of the desktop plays this file; its bytes are shown.");
    case View::Refused:
      shownView_ = View::Refused;
      return showMessage(name + " is not shown (" + file.type + ").");
  }
}

void ViewerWindow::ShowProblem(const QString& problem) {
  setWindowTitle("Lumbrey");
  name_->clear();
  details_->clear();
  note_->setVisible(false);
  image_ = QImage();
  picturePath_.clear();
  shownView_ = View::Refused;
  showMessage(problem);
}

QString ViewerWindow::HeaderText() const { return name_->text() + "\n" + details_->text(); }

QString ViewerWindow::ViewText() const {
  if (pages_->currentWidget() == text_) return text_->toPlainText();
  if (pages_->currentWidget() == message_) return message_->text();
  return {};
}

QString ViewerWindow::NoteText() const { return note_->isHidden() ? QString() : note_->text(); }

void ViewerWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  fitPicture();
}

void ViewerWindow::showPicture(const FileSummary& file) {
  QImageReader reader(file.path);
  reader.setAutoTransform(true);
  const QSize whole = upright(reader);
  const QImage image = readToFit(reader, pictureRoom());
  if (image.isNull())
    return showBytes(file, "The picture could not be decoded (" + reader.errorString() +
                               "); its bytes are shown.");
  shownView_ = View::Picture;
  picturePath_ = file.path;
  pictureSize_ = whole.isValid() ? whole : image.size();
  showImage(image, QString("%1 \u00d7 %2 pixels").arg(pictureSize_.width()).arg(pictureSize_.height()));
}

void ViewerWindow::showPdf(const FileSummary& file) {
  const PdfPage page = PdfFirstPage(file.document, kPageHeight);
  if (page.locked)
    return showBytes(file,
                     "The document is protected by a password, so its first page cannot be "
                     "drawn; its bytes are shown.");
  if (page.image.isNull())
    return showBytes(file, "The document's first page could not be drawn; its bytes are shown.");
  shownView_ = View::Pdf;
  showImage(page.image, "the first page");
}

void ViewerWindow::showPackage(const FileSummary& file) {
  const PackageView package = ReadPackage(file.document);
  if (!package.thumbnail.isNull()) {
    shownView_ = View::Package;
    return showImage(package.thumbnail, "the document's own preview picture");
  }
  if (package.text.isEmpty())
    return showBytes(file,
                     "The document holds no preview picture and no text that could be "
                     "read; its bytes are shown.");
  showPlainText(package.text, "its text");
}

void ViewerWindow::showImage(const QImage& image, const QString& what) {
  image_ = image;
  details_->setText(details_->text() + "  \u2014  " + what);
  pages_->setCurrentWidget(picture_);
  fitPicture();
}

void ViewerWindow::showText(const FileSummary& file) {
  const GuessedText guessed = DecodeGuessingEncoding(file.head, file.cut);
  showPlainText(guessed.text, guessed.encoding);
  if (file.cut) {
    note_->setText(
        QString("Only the first %1 are shown.").arg(sizeText(file.head.size())));
    note_->setVisible(true);
  }
}

void ViewerWindow::showPlainText(const QString& text, const QString& what) {
  shownView_ = View::Text;
  details_->setText(details_->text() + "  \u2014  " + what);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  text_->setPlainText(text);
  pages_->setCurrentWidget(text_);
}

void ViewerWindow::showBytes(const FileSummary& file, const QString& note) {
  shownView_ = View::Bytes;
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text_->setPlainText(HexDump(file.head.left(kHexBytes)));
  pages_->setCurrentWidget(text_);
  QString notes = note;
  if (file.size > kHexBytes)
    notes += (notes.isEmpty() ? "" : " ") +
             QString("Only the first %1 are shown.").arg(sizeText(kHexBytes));
  note_->setText(notes);
  note_->setVisible(!notes.isEmpty());
}

void ViewerWindow::showMessage(const QString& message) {
  message_->setText(message);
  pages_->setCurrentWidget(message_);
}

QSize ViewerWindow::pictureRoom() {
  // Before the window was first shown its layout has not placed the view.
  if (!isVisible()) centralWidget()->layout()->activate();
  return pages_->size();
}

void ViewerWindow::fitPicture() {
  if (image_.isNull()) return;
  const QSize room = pages_->size();
  // A picture read smaller than it is, for a smaller window, is read again
  // for a larger one while its file is still there.
  if (!picturePath_.isEmpty() && image_.size() != pictureSize_ &&
      (room.width() > image_.width() && room.height() > image_.height())) {
    QImageReader reader(picturePath_);
    reader.setAutoTransform(true);
    const QImage again = readToFit(reader, room);
    if (!again.isNull()) image_ = again;
  }
  // A small picture keeps its size; a large one is scaled down to fit.
  const QImage shown = image_.width() > room.width() || image_.height() > room.height()
                           ? image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : image_;
  picture_->setPixmap(QPixmap::fromImage(shown));
}

}  // namespace lumbrey
