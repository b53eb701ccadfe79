/*
 * Builds a dialog-based window: a layout holds an optional shared menu bar above one content
 * widget, into which controls are placed at designed rectangles. Each placement is recorded with
 * the content size it was designed against, and every resize recomputes control geometry from
 * those records and their edge locks. Key presses become the framework's key codes and pass
 * through Event_KeyDown before Return, Enter or Escape go to a button. Closing asks
 * Event_CancelClose, fires Event_Close once and ends any modal loop that ShowModal started through
 * Thread::RunModal.
 */
#include "framework/Window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "framework/Buttons.h"
#include "framework/FileDrops.h"
#include "framework/Thread.h"

namespace fw {

Window::Window(QWidget* parent, bool withMenuBar) : QDialog(parent), withMenuBar_(withMenuBar) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (withMenuBar) layout->setMenuBar(MenuBar::shared().createFor(this));
  content_ = new QWidget(this);
  layout->addWidget(content_);
  // Closing only hides the window; it is not deleted.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

int Window::Width() const { return content_->width(); }

int Window::Height() const { return content_->height(); }

void Window::setContentSize(int width, int height) {
  if (designedContent_.isEmpty()) designedContent_ = QSize(width, height);
  content_->setMinimumSize(0, 0);
  content_->resize(width, height);
  // The window's height adds the menu bar's hinted height, so content 400x300 with a 24-pixel bar
  // makes the window 400x324.
  const int menuHeight = layout()->menuBar() ? layout()->menuBar()->sizeHint().height() : 0;
  resize(width, height + menuHeight);
  // The content is fixed at the asked size and then released, so later window resizes can change
  // it again.
  content_->setFixedSize(width, height);
  content_->setMinimumSize(0, 0);
  content_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  applyLocks();
}

void Window::setMinimumContentSize(int width, int height) {
  const int menuHeight = layout()->menuBar() ? layout()->menuBar()->sizeHint().height() : 0;
  setMinimumSize(width, height + menuHeight);
}

void Window::place(QWidget* control, int left, int top, int width, int height, int locks,
                   QWidget* container) {
  control->setParent(container ? container : content_);
  control->setGeometry(left, top, width, height);
  // Only the first size is ever recorded, so every placement measures its locks against that one
  // design size.
  if (designedContent_.isEmpty()) designedContent_ = content_->size();
  // Placing a control again replaces its old record, which also drops any tab index it had.
  std::erase_if(placements_, [control](const Placement& p) { return p.control == control; });
  placements_.push_back(
      Placement{control, QRect(left, top, width, height), locks, designedContent_, container});
  applyLocks();
  // A control placed into a window already shown would stay hidden; one hidden on purpose stays so.
  if (!(control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide)))
    control->show();
}

void Window::SetTabIndex(QWidget* control, int index) {
  for (Placement& placement : placements_)
    if (placement.control == control) placement.tabIndex = index;
  applyTabOrder();
}

void Window::applyTabOrder() {
  std::vector<const Placement*> ordered;
  for (const Placement& placement : placements_)
    if (placement.control && placement.tabIndex >= 0) ordered.push_back(&placement);
  // The sort is stable and groups by container pointer first, so equal indices keep their
  // placement order. For example, indices 2, 0 and 1 in one container chain as 0, 1, 2.
  std::stable_sort(ordered.begin(), ordered.end(), [](const Placement* a, const Placement* b) {
    if (a->container != b->container)
      return std::less<const QWidget*>()(a->container.data(), b->container.data());
    return a->tabIndex < b->tabIndex;
  });
  // Tab order is only chained between neighbours in the same container, never across containers.
  for (size_t i = 1; i < ordered.size(); ++i)
    if (ordered[i - 1]->container == ordered[i]->container)
      setTabOrder(ordered[i - 1]->control, ordered[i]->control);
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
    // The design content was 400 wide and is now 500, so dw is 100. A control at left 300, width
    // 80, locked right only moves to left 400. Locked left and right it widens to 180. Locked to
    // neither side it stays where it is.
    if (lockLeft && lockRight)
      width += dw;
    else if (lockRight)
      left += dw;
    if (lockTop && lockBottom)
      height += dh;
    else if (lockBottom)
      top += dh;
    // Containers come before their controls, so a container is in its place already.
    const QPoint origin =
        placement.container ? placement.container->mapTo(content_, QPoint(0, 0)) : QPoint(0, 0);
    // The design rectangle is in content coordinates, so subtracting the container's offset makes
    // it container-local. Sizes are clamped at 0 when the window shrinks below its design.
    placement.control->setGeometry(left - origin.x(), top - origin.y(), qMax(0, width),
                                   qMax(0, height));
  }
}

void Window::Show() {
  show();
  raise();
  activateWindow();
}

void Window::ShowWithin(QWidget* owner) {
  QWidget* ownerWindow = owner->window();
  if (parentWidget() != ownerWindow) setParent(ownerWindow, windowFlags() | Qt::Sheet);
  setWindowModality(Qt::WindowModal);
  const QRect frame = ownerWindow->geometry();
  // The sheet is centred horizontally on the owner's frame and aligned to its top. With an owner
  // at left 100 and width 800, a 400-wide sheet goes to x 300.
  move(frame.left() + (frame.width() - width()) / 2, frame.top());
  Show();
}

void Window::AcceptFileDrop(std::string_view fileTypeName) {
  // FileDrops is made once and routes drops to Event_DropObject; each later call only adds a file
  // type.
  if (!fileDrops_) {
    fileDrops_ = new FileDrops(this);
    fileDrops_->DropObject = [this](const std::vector<std::string>& paths) {
      Event_DropObject(paths);
    };
  }
  fileDrops_->AcceptFileDrop(fileTypeName);
}

int Window::ShowModal() {
  setModal(true);
  return Thread::RunModal(*this);
}

void Window::AddMenuHandler(const std::string& itemName, MenuBar::Handler handler) {
  menuHandlers_[itemName] = std::move(handler);
  KeepMenuShortcut(itemName);
  // Refreshes the shared menu items at once, so the new handler shows while this window is in
  // front.
  if (isActiveWindow()) MenuBar::shared().UpdateItems(this);
}

void Window::KeepMenuShortcut(const std::string& itemName) {
  QAction* item = MenuBar::shared().item(itemName);
  // Only windows without a menu bar take the item as their own action, and only when it exists and
  // has a shortcut.
  if (!withMenuBar_ && item && !item->shortcut().isEmpty()) addAction(item);
}

bool Window::HandleMenu(const std::string& itemName) {
  auto handler = menuHandlers_.find(itemName);
  // False when there is no handler, when the handler is empty, or when the handler itself returns
  // false.
  return handler != menuHandlers_.end() && handler->second && handler->second();
}

bool Window::HasMenuHandler(const std::string& itemName) const {
  auto handler = menuHandlers_.find(itemName);
  return handler != menuHandlers_.end() && handler->second;
}

int Window::keyCode(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return:
      return 13;
    case Qt::Key_Enter:
      return 3;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Tab:
      return 9;
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Delete:
      return 127;
    case Qt::Key_Left:
      return 28;
    case Qt::Key_Right:
      return 29;
    case Qt::Key_Up:
      return 30;
    case Qt::Key_Down:
      return 31;
    default:
      break;
  }
  const QByteArray text = event.text().toUtf8();
  // Other keys give the first UTF-8 byte of their text, so "é" gives 195. A modifier alone has no
  // text and gives 0.
  return text.isEmpty() ? 0 : static_cast<unsigned char>(text[0]);
}

void Window::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Event_Open fires only at the first show; opened_ is never reset.
  if (!opened_) {
    opened_ = true;
    Event_Open();
  }
}

void Window::closeEvent(QCloseEvent* event) {
  // Once closed, later close requests are accepted without asking Event_CancelClose or firing
  // Event_Close again.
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
  // Stops if a handler took the key or hid the window while handling it.
  if (Event_KeyDown(key) || !isVisible()) return;
  // These keys never reach QDialog's own handling; without a matching button they do nothing.
  if (key == 27 || key == 13 || key == 3) {
    if (QPushButton* button = buttonForKey(key)) button->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

QPushButton* Window::buttonForKey(int key) const {
  // Escape never presses the default button. Return and Enter use it only while it is visible and
  // enabled, and otherwise ask each PushButton under the content.
  if (key != 27 && defaultButton_ && defaultButton_->isVisible() && defaultButton_->isEnabled())
    return defaultButton_;
  for (PushButton* button : content_->findChildren<PushButton*>())
    if (button->takesKey(key)) return button;
  return nullptr;
}

void Window::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow()) {
    MenuBar::shared().UpdateItems(this);
    Event_Activate();
  } else {
    Event_Deactivate();
  }
}

void Window::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Controls are repositioned before Event_Resized runs, so the handler sees them in place.
  applyLocks();
  Event_Resized();
}

// Left empty, so a reject() call neither hides the window nor ends a modal loop; closing goes
// through closeEvent.
void Window::reject() {}

}  // namespace fw
