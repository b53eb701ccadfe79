/*
 * Builds the shared menu bar's File, Edit and Help menus from tables of rows. Each menu function
 * hands its rows to addMenu, which creates each item in the named menu and then adjusts it by its
 * kind. MenuBar1 runs the three builders only while no FileOpen item exists, so later calls return
 * the same bar unchanged.
 */
#include "app/MenuBar1.h"

#include <QAction>
#include <QKeySequence>

#include <string>

#include "shared/LanguageStrings.h"

namespace MenuBar1 {

namespace {

namespace texts = gVarnholtLanguageStrings;

enum class Kind { Item, Separator, Quit, About };

// One menu item: the name it is looked up by, its kind, its caption and its shortcut (empty for
// none).
struct ItemRow {
  const char* name;
  Kind kind;
  std::string text;
  QKeySequence shortcut;
};

void addMenu(fw::MenuBar& bar, const char* menuName, const std::string& caption,
             const std::vector<ItemRow>& rows) {
  for (const ItemRow& row : rows) {
    // The menu's name and caption go with every item, so addItem receives the same pair for each
    // row of one menu.
    QAction* item = bar.addItem(menuName, QString::fromStdString(caption), row.name,
                                QString::fromStdString(row.text), row.shortcut);
    switch (row.kind) {
      case Kind::Item:
        break;
      case Kind::Separator:
        item->setSeparator(true);
        break;
      case Kind::Quit:
        // QuitRole and AboutRole let Qt move these items into the platform's application menu
        // where there is one, as on macOS.
        item->setMenuRole(QAction::QuitRole);
        break;
      case Kind::About:
        item->setMenuRole(QAction::AboutRole);
        break;
    }
  }
}

// File menu.
void Untitled1(fw::MenuBar& bar) {
  addMenu(bar, "FileMenu", texts::kCaption_File(),
          {{"FileOpen", Kind::Item, texts::kCaption_Open(), QKeySequence("Ctrl+O")},
           {"FileSave", Kind::Item, texts::kCaption_Save(), QKeySequence("Ctrl+S")},
           {"FileClose", Kind::Item, texts::kCaption_Close(), QKeySequence("Ctrl+W")},
           {"FileRescan", Kind::Item, texts::kCaption_Rescan(), QKeySequence("Ctrl+R")},
           {"FileAttachDiskImage", Kind::Item, texts::kCaption_AttachDiskImage(),
            QKeySequence("Ctrl+T")},
           {"FileWebCheck", Kind::Item, texts::kCaption_WebCheck(), {}},
           {"FileQuit", Kind::Quit, texts::kCaption_Quit(), QKeySequence("Ctrl+Q")}});
}

// Edit menu.
void Untitled2(fw::MenuBar& bar) {
  addMenu(bar, "EditMenu", texts::kCaption_Edit(),
          {{"EditUndo", Kind::Item, texts::kCaption_Undo(), QKeySequence("Ctrl+Z")},
           {"UntitledMenu1", Kind::Separator, "", {}},
           {"EditCut", Kind::Item, texts::kCaption_Cut(), QKeySequence("Ctrl+X")},
           {"EditCopy", Kind::Item, texts::kCaption_Copy(), QKeySequence("Ctrl+C")},
           {"EditPaste", Kind::Item, texts::kCaption_Paste(), QKeySequence("Ctrl+V")},
           {"EditClear", Kind::Item, texts::kCaption_Clear(), {}},
           {"UntitledMenu0", Kind::Separator, "", {}},
           {"EditSelectAll", Kind::Item, texts::kCaption_SelectAll(), QKeySequence("Ctrl+A")}});
}

// Help menu.
void Untitled3(fw::MenuBar& bar) {
  addMenu(bar, "HelMenu", texts::kCaption_Help(),
          {{"HelpMenu", Kind::Item, texts::kCaption_ShowHelp(), QKeySequence("Ctrl+?")},
           {"AppleAbout", Kind::About, "", {}},
           {"HelpVisitWebsite", Kind::Item, texts::kCaption_VisitWebsite(), {}},
           {"UntitledMenu3", Kind::Separator, "", {}}});
  QAction* showHelp = bar.item("HelpMenu");
  // setShortcuts replaces the single Ctrl+? that addMenu set, so F1 opens the help as well.
  showHelp->setShortcuts({QKeySequence("Ctrl+?"), QKeySequence(Qt::Key_F1)});
  bar.item("UntitledMenu3")->setEnabled(false);
}

}  // namespace

fw::MenuBar& MenuBar1() {
  fw::MenuBar& bar = fw::MenuBar::shared();
  // FileOpen serves as the sign that the menus exist; without this check, a second call would add
  // every item again.
  if (!bar.item("FileOpen")) {
    Untitled1(bar);
    Untitled2(bar);
    Untitled3(bar);
  }
  return bar;
}

}  // namespace MenuBar1
