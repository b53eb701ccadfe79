// The program's one menu bar, shared by every window.
//
// Menus and items are created once; every window shows them in a menu bar of
// its own built from the same actions. An item is known by its name. When an
// item is chosen, the window in front is asked first to handle it (the
// handlers it bound by name), then the application's handler for that name.
// Where no window is in front, the window whose menu opened last stands in
// for it: without a window manager, X gives the keyboard focus to the window
// under the pointer, and a pointer moved into an open menu leaves every
// window without it, so an item clicked there belongs to the menu's window.
// Command shortcuts are Ctrl shortcuts here.
//
// Auto-enable: an item is enabled while the window in front or the
// application has a handler for its name, and disabled otherwise; the states
// follow the front window as it changes and are checked again as a menu
// opens. Separators keep the state they were given.
#pragma once

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QMenuBar;
class QWidget;

namespace fw {

class MenuBar : public QObject {
 public:
  using Handler = std::function<bool()>;  // true: handled

  static MenuBar& shared();

  // Adds a menu (once) and an item to it; returns the item's action.
  QAction* addItem(const std::string& menuName, const QString& menuCaption,
                   const std::string& itemName, const QString& caption,
                   const QKeySequence& shortcut = {});
  QAction* item(const std::string& itemName) const;

  void setApplicationHandler(const std::string& itemName, Handler handler);

  // A menu bar widget for one window, showing the shared menus.
  QMenuBar* createFor(QWidget* window);

  // Routes a chosen item as the menu does; true when some handler took it.
  bool choose(const std::string& itemName);

  // Enables the items that `front` (a window, or nullptr for none) or the
  // application handles, and disables the others.
  void UpdateItems(QWidget* front);

  void clear();  // for tests

 private:
  struct Menu {
    std::string name;
    QString caption;
    std::vector<std::string> items;
  };
  std::vector<Menu> menus_;
  std::map<std::string, QAction*> actions_;
  std::map<std::string, Handler> applicationHandlers_;
  QPointer<QWidget> menuWindow_;  // whose menu opened last
};

}  // namespace fw
