// The keyboard's state at the moment of asking, as the framework's Keyboard
// gives it: whether a modifier key is held down now, not when an event was
// queued.
#pragma once

#include <Qt>

#include <functional>

namespace fw::Keyboard {

bool AsyncControlKey();
bool AsyncShiftKey();

// Where the state comes from: the window system by default; tests hold keys
// down by giving their own source. An empty function restores the default.
void SetStateSource(std::function<Qt::KeyboardModifiers()> source);

}  // namespace fw::Keyboard
