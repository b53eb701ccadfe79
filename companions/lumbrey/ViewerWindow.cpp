#include "ViewerWindow.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "HexDump.h"
#include "TextGuess.h"

namespace lumbrey {

namespace {

QString sizeText(qint64 size) {
  const QLocale locale;
  const QString bytes = locale.toString(size) + " bytes";
  return size < 1024 ? bytes : QString("%1 (%2)").arg(locale.formattedDataSize(size), bytes);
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

void ViewerWindow::ShowFile(const FileSummary& file) {
  setWindowTitle(file.name + " - Lumbrey");
  name_->setText(file.name);
  details_->setText(file.view == View::Refused ? file.type
                                               : file.type + "  \u2014  " + sizeText(file.size));
  note_->setVisible(false);
  image_ = QImage();
  switch (file.view) {
    case View::Picture:
      return showPicture(file);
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
      return showMessage(file.name + " is not shown (" + file.type + ").");
  }
}

void ViewerWindow::ShowProblem(const QString& problem) {
  setWindowTitle("Lumbrey");
  name_->clear();
  details_->clear();
  note_->setVisible(false);
  shownView_ = View::Refused;
  showMessage(problem);
}

QString ViewerWindow::HeaderText() const { return name_->text() + "\n" + details_->text(); }

QString ViewerWindow::ViewText() const {
  if (pages_->currentWidget() == text_) return text_->toPlainText();
  if (pages_->currentWidget() == message_) return message_->text();
  return {};
}

void ViewerWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  fitPicture();
}

void ViewerWindow::showPicture(const FileSummary& file) {
  QImageReader reader(file.path);
  reader.setAutoTransform(true);
  image_ = reader.read();
  if (image_.isNull())
    return showBytes(file, "The picture could not be decoded (" + reader.errorString() +
                               "); its bytes are shown.");
  shownView_ = View::Picture;
  details_->setText(
      details_->text() +
      QString("  \u2014  %1 \u00d7 %2 pixels").arg(image_.width()).arg(image_.height()));
  pages_->setCurrentWidget(picture_);
  fitPicture();
}

void ViewerWindow::showText(const FileSummary& file) {
  const GuessedText guessed = DecodeGuessingEncoding(file.head, file.cut);
  shownView_ = View::Text;
  details_->setText(details_->text() + "  \u2014  " + guessed.encoding);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  text_->setPlainText(guessed.text);
  pages_->setCurrentWidget(text_);
  if (file.cut) {
    note_->setText(
        QString("Only the first %1 are shown.").arg(QLocale().formattedDataSize(file.head.size())));
    note_->setVisible(true);
  }
}

void ViewerWindow::showBytes(const FileSummary& file, const QString& note) {
  shownView_ = View::Bytes;
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text_->setPlainText(HexDump(file.head.left(kHexBytes)));
  pages_->setCurrentWidget(text_);
  QString notes = note;
  if (file.size > kHexBytes)
    notes += (notes.isEmpty() ? "" : " ") +
             QString("Only the first %1 are shown.").arg(QLocale().formattedDataSize(kHexBytes));
  note_->setText(notes);
  note_->setVisible(!notes.isEmpty());
}

void ViewerWindow::showMessage(const QString& message) {
  message_->setText(message);
  pages_->setCurrentWidget(message_);
}

void ViewerWindow::fitPicture() {
  if (image_.isNull()) return;
  const QSize room = pages_->size();
  // A small picture keeps its size; a large one is scaled down to fit.
  const QImage shown = image_.width() > room.width() || image_.height() > room.height()
                           ? image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : image_;
  picture_->setPixmap(QPixmap::fromImage(shown));
}

}  // namespace lumbrey
