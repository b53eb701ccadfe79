/*
 * Answers whether Control or Shift is held at the moment of the call, asking the replaceable
 * source when one is set and the window system otherwise.
 */
#include "framework/Keyboard.h"

#include <QGuiApplication>

namespace fw::Keyboard {

namespace {

// A function-local static, so the source exists on first use from any file.
std::function<Qt::KeyboardModifiers()>& stateSource() {
  static std::function<Qt::KeyboardModifiers()> source;
  return source;
}

Qt::KeyboardModifiers modifiersNow() {
  return stateSource() ? stateSource()() : QGuiApplication::queryKeyboardModifiers();
}

}  // namespace

bool AsyncControlKey() { return modifiersNow().testFlag(Qt::ControlModifier); }
bool AsyncShiftKey() { return modifiersNow().testFlag(Qt::ShiftModifier); }

void SetStateSource(std::function<Qt::KeyboardModifiers()> source) {
  stateSource() = std::move(source);
}

}  // namespace fw::Keyboard
