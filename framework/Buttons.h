// Buttons with the framework's Action event and texts as byte strings.
//
// A push button may be the window's default button (Return and Enter press
// it) or its cancel button (Escape presses it); fw::Window looks for such a
// button among its shown, enabled controls when a key reaches it, so a
// button on a page that is not shown takes no key. Radio buttons with the
// same parent (a window's content, a page or a group box) form one group.
#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <string>
#include <string_view>

namespace fw {

class PushButton : public QPushButton {
 public:
  explicit PushButton(std::string_view caption = {}, QWidget* parent = nullptr);
  std::string Caption() const { return text().toStdString(); }
  void SetCaption(std::string_view caption);
  bool Default() const { return isDefault(); }
  void SetDefault(bool isDefault) { setDefault(isDefault); }
  bool Cancel() const { return cancel_; }
  void SetCancel(bool isCancel) { cancel_ = isCancel; }
  // Whether Return or Escape (key 13, 3 or 27) presses this button now.
  bool takesKey(int key) const;

  std::function<void()> Action;

 private:
  bool cancel_ = false;
};

class RadioButton : public QRadioButton {
 public:
  explicit RadioButton(std::string_view caption = {}, QWidget* parent = nullptr);
  bool Value() const { return isChecked(); }
  void SetValue(bool value) { setChecked(value); }

  std::function<void()> Action;  // the button became the chosen one of its group
};

class CheckBox : public QCheckBox {
 public:
  explicit CheckBox(std::string_view caption = {}, QWidget* parent = nullptr);
  bool Value() const { return isChecked(); }
  void SetValue(bool value) { setChecked(value); }

  std::function<void()> Action;  // the value changed
};

}  // namespace fw
