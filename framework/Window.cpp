#include "framework/Window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/Thread.h"

namespace fw {

Window::Window(QWidget* parent, bool withMenuBar) : QDialog(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (withMenuBar) layout->setMenuBar(MenuBar::shared().createFor(this));
  content_ = new QWidget(this);
  layout->addWidget(content_);
  setAttribute(Qt::WA_DeleteOnClose, false);
}

int Window::Width() const { return content_->width(); }

int Window::Height() const { return content_->height(); }

void Window::setContentSize(int width, int height) {
  if (designedContent_.isEmpty()) designedContent_ = QSize(width, height);
  content_->setMinimumSize(0, 0);
  content_->resize(width, height);
  const int menuHeight = layout()->menuBar() ? layout()->menuBar()->sizeHint().height() : 0;
  resize(width, height + menuHeight);
  content_->setFixedSize(width, height);
  content_->setMinimumSize(0, 0);
  content_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  applyLocks();
}

void Window::setMinimumContentSize(int width, int height) {
  const int menuHeight = layout()->menuBar() ? layout()->menuBar()->sizeHint().height() : 0;
  setMinimumSize(width, height + menuHeight);
}

void Window::place(QWidget* control, int left, int top, int width, int height, int locks) {
  control->setParent(content_);
  control->setGeometry(left, top, width, height);
  if (designedContent_.isEmpty()) designedContent_ = content_->size();
  std::erase_if(placements_, [control](const Placement& p) { return p.control == control; });
  placements_.push_back(Placement{control, QRect(left, top, width, height), locks, designedContent_});
  applyLocks();
}

void Window::applyLocks() {
  const QSize now = content_->size();
  for (const Placement& placement : placements_) {
    if (!placement.control) continue;
    const QRect& d = placement.designed;
    const int dw = now.width() - placement.designedContent.width();
    const int dh = now.height() - placement.designedContent.height();
    int left = d.left(), width = d.width(), top = d.top(), height = d.height();
    const bool lockLeft = placement.locks & LockLeft, lockRight = placement.locks & LockRight;
    const bool lockTop = placement.locks & LockTop, lockBottom = placement.locks & LockBottom;
    if (lockLeft && lockRight) width += dw;
    else if (lockRight) left += dw;
    if (lockTop && lockBottom) height += dh;
    else if (lockBottom) top += dh;
    placement.control->setGeometry(left, top, qMax(0, width), qMax(0, height));
  }
}

void Window::Show() {
  show();
  raise();
  activateWindow();
}

int Window::ShowModal() {
  setModal(true);
  return Thread::RunModal(*this);
}

void Window::AddMenuHandler(const std::string& itemName, MenuBar::Handler handler) {
  menuHandlers_[itemName] = std::move(handler);
}

bool Window::HandleMenu(const std::string& itemName) {
  auto handler = menuHandlers_.find(itemName);
  return handler != menuHandlers_.end() && handler->second && handler->second();
}

int Window::keyCode(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return: return 13;
    case Qt::Key_Enter: return 3;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Delete: return 127;
    case Qt::Key_Left: return 28;
    case Qt::Key_Right: return 29;
    case Qt::Key_Up: return 30;
    case Qt::Key_Down: return 31;
    default: break;
  }
  const QByteArray text = event.text().toUtf8();
  return text.isEmpty() ? 0 : static_cast<unsigned char>(text[0]);
}

void Window::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!opened_) {
    opened_ = true;
    Event_Open();
  }
}

void Window::closeEvent(QCloseEvent* event) {
  if (closed_) {
    event->accept();
    return;
  }
  if (Event_CancelClose()) {
    event->ignore();
    return;
  }
  closed_ = true;
  Event_Close();
  event->accept();
  done(QDialog::Rejected);  // hides the window and ends a modal loop
}

void Window::keyPressEvent(QKeyEvent* event) {
  const int key = keyCode(*event);
  if (key == 0) return;
  if (Event_KeyDown(key) || !isVisible()) return;
  if ((key == 13 || key == 3) && defaultButton_ && defaultButton_->isVisible() && defaultButton_->isEnabled()) {
    defaultButton_->click();
    return;
  }
  if (key == 27 || key == 13 || key == 3) return;
  QDialog::keyPressEvent(event);
}

void Window::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow()) Event_Activate();
  else Event_Deactivate();
}

void Window::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  applyLocks();
  Event_Resized();
}

void Window::reject() {}

}  // namespace fw
