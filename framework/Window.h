// A window with the framework's events, its controls at designed positions.
//
// Controls are children of content(), placed at their designed left, top,
// width and height; the shared menu bar sits above the content. A control can
// be locked to edges: it keeps its distance to each locked edge when the
// window is resized (locked to left and right it grows in width, and so on).
// A control inside a container (a group box, a page of a page panel) is
// placed with the container, at its designed place in window coordinates.
// Return and Enter press the default button, Escape the cancel button
// (fw::PushButton), when the focused control does not take the key.
// A window shows the shared menu bar unless it is made without one (alerts,
// questions, sheets and the like, as on a Linux desktop); there the shortcut
// of each menu item it binds stays a window action of its own.
// A window can take files dropped on it (AcceptFileDrop, Event_DropObject),
// and can be shown as a sheet over another window: window-modal, hanging
// from the top of that window, until it is closed.
// Key codes are the framework's: Return 13, Enter 3, Escape 27, Tab 9,
// Backspace 8, Delete 127, arrows 28 to 31; other keys give the first byte of
// their text. A modifier key alone raises no key event.
#pragma once

#include <QDialog>
#include <QPointer>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/MenuBar.h"

class QPushButton;

namespace fw {

// The key code Backspace gives (see above).
inline constexpr int kBackspace = 8;

class FileDrops;

class Window : public QDialog {
 public:
  enum Lock { LockLeft = 1, LockTop = 2, LockRight = 4, LockBottom = 8 };

  explicit Window(QWidget* parent = nullptr, bool withMenuBar = true);

  QWidget* content() const { return content_; }
  int Width() const;
  int Height() const;
  void setContentSize(int width, int height);
  void setHeight(int height) { setContentSize(Width(), height); }
  void setMinimumContentSize(int width, int height);

  // Places a control at its designed rectangle, with edge locks.
  void place(QWidget* control, int left, int top, int width, int height,
             int locks = LockLeft | LockTop, QWidget* container = nullptr);
  // The control's tab index: keyboard focus moves among the controls of one
  // container (the window, a group box, a page) from the lowest index to the
  // highest, whatever the order they were made in.
  void SetTabIndex(QWidget* control, int index);
  // The button that Return and Enter press when the window does not take them.
  void setDefaultButton(QPushButton* button) { defaultButton_ = button; }

  void Show();
  void ShowWithin(QWidget* owner);  // as a sheet over the owner's window
  int ShowModal();                  // returns when the window has closed
  void Close() { close(); }

  void AddMenuHandler(const std::string& itemName, MenuBar::Handler handler);
  // In a window without a menu bar, the item's shortcut works while the
  // window is in front; the item goes to its handlers as the menu's does.
  void KeepMenuShortcut(const std::string& itemName);
  bool HandleMenu(const std::string& itemName);
  bool HasMenuHandler(const std::string& itemName) const;

  // Takes dropped files of that declared type (see fw::FileDrops).
  void AcceptFileDrop(std::string_view fileTypeName);

  static int keyCode(const QKeyEvent& event);  // 0 for a modifier alone

 protected:
  virtual void Event_Open() {}
  virtual bool Event_CancelClose() { return false; }  // true keeps the window open
  virtual void Event_Close() {}
  virtual bool Event_KeyDown(int /*key*/) { return false; }  // true: handled
  virtual void Event_Activate() {}
  virtual void Event_Deactivate() {}
  virtual void Event_Resized() {}
  virtual void Event_DropObject(const std::vector<std::string>& /*paths*/) {}

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override;  // Escape is a key like any other here

 private:
  struct Placement {
    QPointer<QWidget> control;
    QRect designed;
    int locks;
    QSize designedContent;
    QPointer<QWidget> container;
    int tabIndex = -1;  // none
  };
  void applyLocks();
  void applyTabOrder();
  QPushButton* buttonForKey(int key) const;

  QWidget* content_ = nullptr;
  QPushButton* defaultButton_ = nullptr;
  FileDrops* fileDrops_ = nullptr;
  std::vector<Placement> placements_;
  std::map<std::string, MenuBar::Handler> menuHandlers_;
  QSize designedContent_;
  bool withMenuBar_;
  bool opened_ = false;
  bool closed_ = false;
};

}  // namespace fw
