// The previewer's one window: the file's name, type and size above the view
// that suits it (picture, text, hex), or a line saying why nothing is shown.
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

  void ShowFile(const FileSummary& file);
  // A line in place of a file: the hand-over could not be read.
  void ShowProblem(const QString& problem);

  // What the window shows now, for its tests.
  View ShownView() const { return shownView_; }
  QString HeaderText() const;
  QString ViewText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showPicture(const FileSummary& file);
  void showText(const FileSummary& file);
  void showBytes(const FileSummary& file, const QString& note);
  void showMessage(const QString& message);
  void fitPicture();

  QLabel* name_;
  QLabel* details_;
  QLabel* note_;
  QStackedWidget* pages_;
  QLabel* picture_;
  QPlainTextEdit* text_;
  QLabel* message_;
  QImage image_;
  View shownView_ = View::Refused;
};

}  // namespace lumbrey
