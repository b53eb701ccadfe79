// The two items of the shared menu bar whose texts the shared modules change:
// the About item and the web-check item, found by name. Both throw
// std::runtime_error when the menu bar has no item of that name.
#pragma once

#include <string_view>

class QAction;

namespace MenuItems {

QAction* AppleAbout();
QAction* FileWebCheck();

// Sets an item's text from a UTF-8 byte string.
void SetText(QAction* item, std::string_view text);

// The web-check item names what choosing it would do next: "Enable Web Check"
// while checks are off, "Disable Web Check" while they are on.
void ShowWebCheckState();

}  // namespace MenuItems
