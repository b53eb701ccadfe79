// The fixture every end-to-end flow shares: a user session (skipped where
// not root), the program signed in through its password window, the main
// window's modes and device lists, the questions and file dialogs the
// program asks through, and the quit at the end, after which no tool of the
// program may still run and the card holds the bytes it held. A picture of
// each step goes to tests/endtoend/screenshots/<test>/ in the build tree.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/endtoend/UserSession.h"

namespace endtoend {

// The titles and places a user sees. Places are inside the main window,
// whose controls sit at fixed places below its menu bar.
inline const std::string kMainWindow = "^Tovrin 7$";
inline const std::string kPasswordWindow = "^Authenticate$";
constexpr int kMenuBar = 19;
struct Place {
  int x, y;
};
// The File menu's title in a window's menu bar.
constexpr Place kFileMenu = {18, 10};
// The modes: 0 Recover, 1 Salvage, 2 Expert.
constexpr Place kModeRadio[3] = {
    {520, 155 + kMenuBar + 10}, {520, 315 + kMenuBar + 10}, {520, 476 + kMenuBar + 10}};
constexpr Place kActionButton = {750, 520 + kMenuBar + 15};
// The main window's right side, where the pages turn and the lists fill (the
// slide on the left changes at every paint, the busy bar below while it searches).
constexpr VirtualDesktop::Area kPages = {360, kMenuBar, 530, 560};
// A dialog as a whole.
constexpr VirtualDesktop::Area kDialog = {0, 0, 300, 200};
// How long a scan of the card may take before the test gives up on it.
constexpr auto kRunLimit = std::chrono::minutes(5);
// The explore window: its buttons, its results list and the part of it a
// job changes. Places are inside the window, below its menu bar.
constexpr Place kScanButton = {527, 170 + kMenuBar};
constexpr Place kImportButton = {345, 170 + kMenuBar};
constexpr Place kSalvageButton = {705, 170 + kMenuBar};
constexpr VirtualDesktop::Area kExploreWindow = {0, kMenuBar, 800, 500};
constexpr VirtualDesktop::Area kResults = {0, 195 + kMenuBar, 800, 300};
// The first row of the explore window's results list, below its heading.
constexpr Place kFirstResultsRow = {200, 195 + kMenuBar + 30};
// The previewer's window, by its title.
inline const std::string kPreviewerWindow = " - Lumbrey$";
// The file dialogs, by their titles.
inline const std::string kFolderDialog = "^Please select an output folder";
inline const std::string kSaveDialog = "^Save As$";
inline const std::string kOpenDialog = "^Open$";
inline const std::string kAttachDialog = "^Attach Disk Image";

// The name the card's volume is mounted under in this test process.
std::string CardName();
// The title of the explore window of the card.
std::string ExploreWindowTitle();

// The helpers are public: a flow's own helpers drive the program through them.
class EndToEnd : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // The session of this test: its pictures go to screenshots/<test>/; the
  // program runs as `account`.
  void begin(const SessionAccount& account = ToolsAccount());
  VirtualDesktop& desktop() { return session_->desktop(); }

  // Starts the program and answers its password window with the account's
  // password; the main window is then open, its device lists filled. Its id.
  std::string startAndSignIn();

  // Chooses a mode and picks the device whose row starts with `deviceText`,
  // by typing it into the list as a user can.
  void chooseModeAndDevice(const std::string& main, int mode, const std::string& deviceText);

  // Chooses the mode and the device and presses the page's action button;
  // the work window titled `title` opens and `area` of it settles. Its id.
  std::string openWorkWindow(const std::string& main, int mode, const std::string& deviceText,
                             const std::string& title, VirtualDesktop::Area area);

  // A window that was to open, once `area` of it has settled, and its
  // picture; empty (and a failure saying `missing`) when it did not open.
  std::string settled(const std::string& window, const std::string& missing,
                      VirtualDesktop::Area area, const std::string& picture);

  // Types `text` into the field that has the focus in `window` and reads it
  // back (the whole field chosen and copied): a key lost on the way (xdotool
  // loses one now and then on a loaded machine) has it typed again, the field
  // chosen so that the typing replaces it. False when three tries came out
  // wrong.
  bool typeIntoField(const std::string& window, const std::string& text);

  // Names `path` in the file dialog whose title matches `pattern`, typed into
  // its name field as a user can, and takes it; false (and a failure) when
  // the dialog did not come or did not take the name.
  bool nameInFileDialog(const std::string& pattern, const std::string& path,
                        const std::string& picture);

  // Waits for a question of the program (a window titled as the main window
  // other than it); its id, and its picture.
  std::string waitForQuestion(const std::string& main, const std::string& missing,
                              std::chrono::milliseconds limit, const std::string& picture);

  // Answers a question with a key: "Return" for its default button, "Escape"
  // for Cancel.
  void answer(const std::string& question, const std::string& key);
  // What a question or message says, copied from it as a user can (Ctrl+C);
  // its line breaks as the program writes them (CR). Empty when nothing was copied.
  std::string textOf(const std::string& question);
  // Declines the renaming offered at a run's end. The test desktop has no
  // file manager, so the program then says in a message where the files
  // are; the message is read and closed.
  void declineRenaming(const std::string& main, const std::string& question);

  // Presses the explore window's scan button and waits for the scan's end;
  // the offer to save the results is declined. False when the scan did not end.
  bool scanInExploreWindow(const std::string& main, const std::string& explore);
  // Chooses the first file of the first format alone in the explore window:
  // the previewer shows it. Its window; empty (and a failure) when it did not.
  std::string previewFirstFile(const std::string& explore);
  // Salvages the explore window's chosen rows into a new folder `output` on
  // the output disk and declines the renaming; the salvage's own folder in it.
  std::string salvageInto(const std::string& main, const std::string& explore,
                          const std::string& output);

  // What a run of a quick-recovery mode left: the main window, the question
  // at its end and the run's own folder.
  struct Run {
    std::string main, question, folder;
  };

  // Inserts the card, signs in and runs a quick-recovery mode (0 Recover, 1
  // Salvage) on it into a new folder `output` on the output disk, up to the
  // run's last question.
  Run recoverTheCard(int mode, const std::string& output);

  // Quits through the menu's key and its question, then checks that nothing
  // of the program is left (expectNothingLeft).
  void quitAndCheck(const std::string& main);

  // The program has ended by itself, no process of the program is left
  // (the program, its companions, sudo, the tools) and the card holds the
  // bytes it held. `during` names the case in the failures.
  void expectNothingLeft(const std::string& during = "");

  // Presses Start in a quick-recovery window and names `folder` as its output.
  void startRunInto(const std::string& window, const std::string& folder);

  std::unique_ptr<UserSession> session_;
};

}  // namespace endtoend
