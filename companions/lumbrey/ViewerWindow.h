// The previewer's one window: the file's name, type and size above the view
// that suits it (picture, a document's first page or thumbnail, text, hex),
// or a line saying why nothing is shown. The name is the one the program
// gave with the hand-over (a found file's), else the file's own.
#pragma once

#include <QImage>
#include <QMainWindow>

#include "FileSummary.h"

class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace lumbrey {

class ViewerWindow : public QMainWindow {
  Q_OBJECT

 public:
  ViewerWindow();

  void ShowFile(const FileSummary& file, const QString& shownName = {});
  // A line in place of a file: the hand-over could not be read.
  void ShowProblem(const QString& problem);

  // What the window shows now, for its tests.
  View ShownView() const { return shownView_; }
  QString HeaderText() const;
  QString ViewText() const;
  // A picture (as read for the window's size), page or thumbnail; null for none.
  QImage ShownPicture() const { return image_; }
  QString NoteText() const;                       // the line below the view; "" when hidden

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showPicture(const FileSummary& file);
  void showPdf(const FileSummary& file);
  void showPackage(const FileSummary& file);
  void showImage(const QImage& image, const QString& what);
  void showText(const FileSummary& file);
  void showPlainText(const QString& text, const QString& what);
  void showBytes(const FileSummary& file, const QString& note);
  void showMessage(const QString& message);
  void fitPicture();
  // The view's size as the window lays it out now.
  QSize pictureRoom();

  QLabel* name_;
  QLabel* details_;
  QLabel* note_;
  QStackedWidget* pages_;
  QLabel* picture_;
  QPlainTextEdit* text_;
  QLabel* message_;
  QImage image_;
  QString picturePath_;  // the picture shown, to read again larger; empty for other views
  QSize pictureSize_;    // its own size, upright
  View shownView_ = View::Refused;
};

}  // namespace lumbrey
