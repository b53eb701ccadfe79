/*
 * Wraps the Qt buttons so that each forwards its signal to an optional Action callback and takes
 * its caption as a byte string.
 */
#include "framework/Buttons.h"

#include "framework/TextControls.h"

namespace fw {

PushButton::PushButton(std::string_view caption, QWidget* parent)
    : QPushButton(ToQString(caption), parent) {
  // Return and Enter belong to the window, whichever button has the focus.
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, [this] {
    if (Action) Action();
  });
}

void PushButton::SetCaption(std::string_view caption) { setText(ToQString(caption)); }

bool PushButton::takesKey(int key) const {
  // Escape (27) asks for the cancel button, Return (13) or Enter (3) for the default one; a hidden
  // or disabled button takes neither.
  const bool wanted = key == 27 ? cancel_ : (key == 13 || key == 3) && isDefault();
  return wanted && isVisible() && isEnabled();
}

RadioButton::RadioButton(std::string_view caption, QWidget* parent)
    : QRadioButton(ToQString(caption), parent) {
  connect(this, &QRadioButton::toggled, this, [this](bool on) {
    // toggled fires both for the button turned off and for the one turned on; only the one turned
    // on runs Action.
    if (on && Action) Action();
  });
}

CheckBox::CheckBox(std::string_view caption, QWidget* parent)
    : QCheckBox(ToQString(caption), parent) {
  connect(this, &QCheckBox::toggled, this, [this] {
    if (Action) Action();
  });
}

}  // namespace fw
