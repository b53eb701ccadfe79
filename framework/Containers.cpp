#include "framework/Containers.h"

#include <QAbstractAnimation>

#include "framework/TextControls.h"

namespace fw {

PagePanel::PagePanel(int pageCount, QWidget* parent) : QStackedWidget(parent) {
  SetPanelCount(pageCount);
  connect(this, &QStackedWidget::currentChanged, this, [this] {
    if (Change) Change();
  });
}

void PagePanel::SetPanelCount(int pageCount) {
  while (count() < pageCount) addWidget(new QWidget);
  while (count() > std::max(1, pageCount)) {
    QWidget* last = widget(count() - 1);
    removeWidget(last);
    delete last;
  }
}

GroupBox::GroupBox(std::string_view caption, QWidget* parent)
    : QGroupBox(ToQString(caption), parent) {}

void GroupBox::SetCaption(std::string_view caption) { setTitle(ToQString(caption)); }

Separator::Separator(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::HLine);
  setFrameShadow(QFrame::Sunken);
}

void Separator::resizeEvent(QResizeEvent* event) {
  setFrameShape(height() > width() ? QFrame::VLine : QFrame::HLine);
  QFrame::resizeEvent(event);
}

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  setRange(0, 100);
  setValue(0);
}

void ProgressBar::SetMaximum(int maximum) {
  // A range of 0 to 0 is Qt's busy bar; a value beyond a smaller maximum is kept within it.
  setRange(0, std::max(0, maximum));
}

void ProgressBar::SetValue(int value) { setValue(std::clamp(value, 0, std::max(0, maximum()))); }

void ProgressBar::paintEvent(QPaintEvent* event) {
  QProgressBar::paintEvent(event);
  if (Indeterminate()) return;
  // The style keeps its animations as children of the widget they move.
  for (QAbstractAnimation* animation :
       findChildren<QAbstractAnimation*>(Qt::FindDirectChildrenOnly))
    animation->stop();
}

}  // namespace fw
