// MenuBar1: the program's one menu bar, with its File, Edit and Help menus.
// Every item is known by its name; windows bind their handlers by name
// (fw::Window::AddMenuHandler), the application object binds HelpMenu,
// AppleAbout, HelpVisitWebsite and FileWebCheck.
//
//   File  FileOpen (Ctrl+O), FileSave (Ctrl+S), FileClose (Ctrl+W),
//         FileRescan (Ctrl+R), FileAttachDiskImage (Ctrl+T), FileWebCheck,
//         FileQuit (Ctrl+Q: the application's quit command)
//   Edit  EditUndo (Ctrl+Z), UntitledMenu1 (-), EditCut (Ctrl+X),
//         EditCopy (Ctrl+C), EditPaste (Ctrl+V), EditClear, UntitledMenu0 (-),
//         EditSelectAll (Ctrl+A)
//   Help  HelpMenu "Show Help" (Ctrl+?, F1), AppleAbout (text set at
//         start-up), HelpVisitWebsite, UntitledMenu3 (-)
//
// The menus themselves are named FileMenu, EditMenu and HelMenu.
#pragma once

#include "framework/MenuBar.h"

namespace MenuBar1 {

// The one instance, its menus built on the first call.
fw::MenuBar& MenuBar1();

}  // namespace MenuBar1
