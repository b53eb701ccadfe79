// Controls that hold or frame other controls: pages, a captioned group box,
// a separator line, and a progress bar.
//
// A control goes on a page or into a group box through fw::Window::place
// with the page or box as its container; its position stays in window
// coordinates, as the window's design gives it.
#pragma once

#include <QFrame>
#include <QGroupBox>
#include <QProgressBar>
#include <QStackedWidget>

#include <functional>
#include <string>
#include <string_view>

namespace fw {

// Pages on top of each other; only the page of Value is shown.
class PagePanel : public QStackedWidget {
 public:
  explicit PagePanel(int pageCount = 1, QWidget* parent = nullptr);
  int PanelCount() const { return count(); }
  void SetPanelCount(int pageCount);
  int Value() const { return currentIndex(); }
  void SetValue(int page) { setCurrentIndex(page); }
  QWidget* Page(int page) const { return widget(page); }

  std::function<void()> Change;  // another page is shown
};

class GroupBox : public QGroupBox {
 public:
  explicit GroupBox(std::string_view caption = {}, QWidget* parent = nullptr);
  std::string Caption() const { return title().toStdString(); }
  void SetCaption(std::string_view caption);
};

// A line across its longer side: vertical when taller than wide.
class Separator : public QFrame {
 public:
  explicit Separator(QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// Maximum 0 shows the bar as busy (indeterminate), and only a busy bar moves
// by itself: the style's own animation of any other bar (stripes running over
// a bar that is not full, even an empty one) is stopped at each paint, so the
// bar is drawn again when its value changes and not many times a second.
class ProgressBar : public QProgressBar {
 public:
  explicit ProgressBar(QWidget* parent = nullptr);
  int Maximum() const { return maximum(); }
  void SetMaximum(int maximum);
  int Value() const { return value(); }
  void SetValue(int value);
  bool Indeterminate() const { return maximum() == 0; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace fw
