/*
 * Builds the shared menus once as named QActions owned by the MenuBar, and gives each window its
 * own QMenuBar holding those same actions. Triggering an action calls choose with the item's name,
 * which tries the active window, or else the window whose menu opened last, before the application
 * handler. UpdateItems recomputes enabled states whenever an application handler is set and
 * whenever a menu is about to show.
 */
#include "framework/MenuBar.h"

#include "framework/Window.h"

#include <QApplication>
#include <QMenuBar>

#include <algorithm>

namespace fw {

MenuBar& MenuBar::shared() {
  static MenuBar* menuBar = new MenuBar;  // lives for the whole run
  return *menuBar;
}

QAction* MenuBar::addItem(const std::string& menuName, const QString& menuCaption,
                          const std::string& itemName, const QString& caption,
                          const QKeySequence& shortcut) {
  auto menu =
      std::find_if(menus_.begin(), menus_.end(), [&](const Menu& m) { return m.name == menuName; });
  // A menu keeps the caption given when it was first created; later captions for the same name are
  // ignored.
  if (menu == menus_.end()) menu = menus_.insert(menus_.end(), Menu{menuName, menuCaption, {}});
  auto* action = new QAction(caption, this);
  action->setObjectName(QString::fromStdString(itemName));
  action->setShortcut(shortcut);
  connect(action, &QAction::triggered, this, [this, itemName] { choose(itemName); });
  menu->items.push_back(itemName);
  // Adding the same item name again replaces the stored action and lists the name in its menu a
  // second time.
  actions_[itemName] = action;
  return action;
}

QAction* MenuBar::item(const std::string& itemName) const {
  auto found = actions_.find(itemName);
  return found == actions_.end() ? nullptr : found->second;
}

void MenuBar::setApplicationHandler(const std::string& itemName, Handler handler) {
  applicationHandlers_[itemName] = std::move(handler);
  UpdateItems(QApplication::activeWindow());
}

QMenuBar* MenuBar::createFor(QWidget* window) {
  auto* bar = new QMenuBar(window);
  for (const Menu& menu : menus_) {
    QMenu* qmenu = bar->addMenu(menu.caption);
    for (const std::string& name : menu.items) qmenu->addAction(actions_.at(name));
    // A menu opens in its own window, which is in front by then.
    connect(qmenu, &QMenu::aboutToShow, this, [this, window] {
      menuWindow_ = window;
      UpdateItems(window);
    });
  }
  return bar;
}

void MenuBar::UpdateItems(QWidget* front) {
  const auto* window = dynamic_cast<const Window*>(front);
  for (const auto& [name, action] : actions_) {
    if (action->isSeparator()) continue;
    const auto application = applicationHandlers_.find(name);
    // An application handler counts only when the stored function is non-empty.
    action->setEnabled((window && window->HasMenuHandler(name)) ||
                       (application != applicationHandlers_.end() && application->second));
  }
}

bool MenuBar::choose(const std::string& itemName) {
  QWidget* active = QApplication::activeWindow();
  // menuWindow_ is a QPointer, so a deleted menu window reads as null and only the application
  // handler is tried.
  if (auto* front = dynamic_cast<Window*>(active ? active : menuWindow_.data());
      front && front->HandleMenu(itemName))
    return true;
  auto handler = applicationHandlers_.find(itemName);
  return handler != applicationHandlers_.end() && handler->second && handler->second();
}

void MenuBar::clear() {
  for (auto& [name, action] : actions_) action->deleteLater();
  menus_.clear();
  actions_.clear();
  applicationHandlers_.clear();
  menuWindow_ = nullptr;
}

}  // namespace fw
