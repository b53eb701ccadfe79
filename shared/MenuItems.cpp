/*
 * Finds menu items on the shared menu bar by name and sets their texts; ShowWebCheckState relabels
 * the web-check item from the current preference.
 */
#include "shared/MenuItems.h"

#include <QAction>

#include <stdexcept>
#include <string>

#include "framework/MenuBar.h"
#include "shared/LanguageStrings.h"
#include "shared/ProgramState.h"

namespace MenuItems {

namespace {

QAction* itemNamed(const std::string& name) {
  QAction* item = fw::MenuBar::shared().item(name);
  // Throwing here means that callers never receive a null item.
  if (!item) throw std::runtime_error("the menu bar has no item " + name);
  return item;
}

}  // namespace

QAction* AppleAbout() { return itemNamed("AppleAbout"); }
QAction* FileWebCheck() { return itemNamed("FileWebCheck"); }

void SetText(QAction* item, std::string_view text) {
  // Passing the size keeps any zero bytes inside the text and needs no terminating zero in the
  // view.
  item->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void ShowWebCheckState() {
  SetText(FileWebCheck(), gVarnholtGlobals1::gPrefsDisableFutureVersionChecks
                              ? gVarnholtLanguageStrings::kCaption_EnableWebCheck()
                              : gVarnholtLanguageStrings::kCaption_DisableWebCheck());
}

}  // namespace MenuItems
