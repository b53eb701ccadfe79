// The menu bar's items, captions and shortcuts, and the declared file types.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>

#include <string>
#include <vector>

#include "StartupTestSupport.h"
#include "app/FileTypes.h"
#include "app/MenuBar1.h"
#include "framework/FileType.h"
#include "framework/Window.h"
#include "shared/FileSystemHelpers.h"
#include "shared/VarnAppGlobals.h"

namespace {

// One expected menu item: the menu's title, the item's object name, its caption and its shortcut
// text. A row whose text is "-" is checked as a separator, and its shortcut is not compared.
struct MenuRow {
  const char* menu;
  const char* name;
  const char* text;  // "-" for a separator
  const char* shortcut;
};

// Order matters. The test compares these rows position by position with the items collected from
// the bar, so a new item needs its row at the same place, and the count must equal all items
// across every menu.
const MenuRow kMenus[] = {
    {"File", "FileOpen", "Open", "Ctrl+O"},
    {"File", "FileSave", "Save", "Ctrl+S"},
    {"File", "FileClose", "Close", "Ctrl+W"},
    {"File", "FileRescan", "Rescan", "Ctrl+R"},
    {"File", "FileAttachDiskImage", "Attach Disk Image ...", "Ctrl+T"},
    {"File", "FileWebCheck", "Web Check", ""},
    {"File", "FileQuit", "Quit", "Ctrl+Q"},
    {"Edit", "EditUndo", "Undo", "Ctrl+Z"},
    {"Edit", "UntitledMenu1", "-", ""},
    {"Edit", "EditCut", "Cut", "Ctrl+X"},
    {"Edit", "EditCopy", "Copy", "Ctrl+C"},
    {"Edit", "EditPaste", "Paste", "Ctrl+V"},
    {"Edit", "EditClear", "Clear", ""},
    {"Edit", "UntitledMenu0", "-", ""},
    {"Edit", "EditSelectAll", "Select All", "Ctrl+A"},
    {"Help", "HelpMenu", "Show Help", "Ctrl+?"},
    {"Help", "AppleAbout", "", ""},
    {"Help", "HelpVisitWebsite", "Visit the Varnholt website", ""},
    {"Help", "UntitledMenu3", "-", ""},
};

}  // namespace

// Every window's menu bar shows the three menus with every item in order.
TEST(MenuBar1, EveryMenuItemCaptionAndShortcutInOrder) {
  // Each test starts from the same program state, so a handler, window or preference left by an
  // earlier test cannot change what the bar shows.
  resetProgramState();
  fw::Window window;
  auto* bar = window.findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  // Parallel lists with one entry per item; menus repeats the owning menu's title for every item
  // in it.
  std::vector<std::string> menus, names;
  for (QAction* menuAction : bar->actions()) {
    // Every action on the bar must open a menu; a bare action there fails the test.
    ASSERT_NE(menuAction->menu(), nullptr);
    for (QAction* item : menuAction->menu()->actions()) {
      menus.push_back(menuAction->text().toStdString());
      names.push_back(item->objectName().toStdString());
    }
  }
  // Stops before the loop below indexes past the end of the collected lists.
  ASSERT_EQ(names.size(), std::size(kMenus));
  for (size_t i = 0; i < std::size(kMenus); ++i) {
    const MenuRow& row = kMenus[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(menus[i], row.menu);
    EXPECT_EQ(names[i], row.name);
    // Items are looked up by object name in the shared MenuBar1 rather than in the window's bar
    // walked above.
    QAction* item = MenuBar1::MenuBar1().item(row.name);
    ASSERT_NE(item, nullptr);
    if (std::string(row.text) == "-") {
      EXPECT_TRUE(item->isSeparator());
      EXPECT_TRUE(item->text().isEmpty()) << "a separator has no text to draw";
    } else {
      EXPECT_EQ(item->text().toStdString(), row.text);
      // An empty shortcut string gives an empty QKeySequence, so rows with "" require that the
      // item has no shortcut.
      EXPECT_EQ(item->shortcut(), QKeySequence(row.shortcut));
    }
  }
  // Ctrl+? is the primary shortcut compared above; F1 must also be among the item's shortcuts.
  EXPECT_TRUE(
      MenuBar1::MenuBar1().item("HelpMenu")->shortcuts().contains(QKeySequence(Qt::Key_F1)));
  EXPECT_EQ(&MenuBar1::MenuBar1(), &fw::MenuBar::shared()) << "one menu bar for the whole program";
}

// The front window's handler runs first; an item it does not bind goes to
// the application's, and one nobody binds does nothing.
TEST(MenuBar1, FrontWindowFirstThenTheApplication) {
  resetProgramState();
  fw::Window window;
  int windowSaves = 0;
  window.AddMenuHandler("FileSave", [&] {
    ++windowSaves;
    return false;
  });
  window.Show();
  // Activation arrives through the event loop, so the test waits until this window is really the
  // front one before triggering.
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(runEventsUntil([&] { return QApplication::activeWindow() == &window; }));
  MenuBar1::MenuBar1().item("FileSave")->trigger();
  EXPECT_EQ(windowSaves, 1);
  // Neither the window nor the application binds EditClear, so choosing it reports false.
  EXPECT_FALSE(fw::MenuBar::shared().choose("EditClear"));
  MenuBar1::MenuBar1().item("FileWebCheck")->trigger();  // the application's
  // The caption change shows the application's handler ran, since the window bound only FileSave.
  EXPECT_EQ(MenuBar1::MenuBar1().item("FileWebCheck")->text(), "Enable Web Check");
  window.Close();
}

TEST(FileTypes, TheEightDeclaredTypes) {
  const struct {
    const char* name;
    const char* filter;
    const char* macType;
    const char* creator;
  } rows[] = {
      {"diskimage", "diskimage (*.dmg)", "devi", "ddsk"},
      {"Result", "Result (*.btr)", "past", "Wnlx"},
      {"html", "html (*.html)", "", ""},
      {"TestFile", "All files (*)", "", ""},
      {"text/plain",
       "text/plain (*.asc *.ascii *.bas *.c *.class *.cp *.cpp *.h *.hp *.hpp *.i3 *.java *.m2 "
       "*.m3 *.mak *.text "
       "*.txt)",
       "TEXT", "????"},
      {"special/any", "All files (*)", "????", "????"},
      {"Varnholt Volume Archive", "Varnholt Volume Archive (*.dat)", "volA", "kwTz"},
      {"any", "All files (*)", "????", "????"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The lookup is case-sensitive; an unknown name throws std::out_of_range, as the last check
    // below shows.
    const fw::FileType& type = fw::FileTypeNamed(row.name);
    EXPECT_EQ(type.nameFilter().toStdString(), row.filter);
    EXPECT_EQ(type.MacType, row.macType);
    EXPECT_EQ(type.MacCreator, row.creator);
  }
  // 17 is the number of patterns in the text/plain filter above, from *.asc through *.txt.
  EXPECT_EQ(FileTypes::pTextPlain.extensionList().size(), 17u);
  EXPECT_EQ(FileTypes::pVarnholtVolumeArchive.Name, "Varnholt Volume Archive");
  EXPECT_THROW(fw::FileTypeNamed("Text/Plain"), std::out_of_range);
}

// The bundle's Info.plist names this build's version.
TEST(Bundle, InfoPlistNamesThisVersion) {
  // TOVRIN_BUNDLE_DIR is the folder holding MacOS and Resources, so its parent is the bundle root
  // whose version is read.
  const fw::FolderItem bundle(std::filesystem::path(TOVRIN_BUNDLE_DIR).parent_path());
  EXPECT_EQ(gVarnholtGlobals1::FS_GetAppVersion(bundle), VarnAppGlobals::kApplication_Version);
}
