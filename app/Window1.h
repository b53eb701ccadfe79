// Window1: the main window. Its left column welcomes the user (title,
// introduction, a slide chosen at random at every paint); on the right a
// panel of four pages: the mode choice (three picture buttons, descriptions
// and radio buttons, Start) and one device page per mode (its device list,
// Prev and the mode's action button). Below them the progress bar and the
// status line, across the foot the copyright band. The window keeps its
// device lists in step with the drive list: the watcher (DriveArbiter)
// starts a build (gDriveBuildDriveListClass1) when devices or mounts change;
// a completed build enables the modes and refills the lists (Thread1).
// Expert's button opens its window from a thread of its own (ExploreOpener):
// the explore window asks for its device's format as it opens, and a device
// that another run keeps busy may take seconds to answer.
// Closing the window asks whether to quit, closes the work windows (any of
// them may refuse, and the main window then stays) and ends the program.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/DeviceLists.h"
#include "app/gCanvasButton.h"
#include "devices/DriveArbiter.h"
#include "devices/DriveListBuilder.h"
#include "framework/Buttons.h"
#include "framework/Canvas.h"
#include "framework/Containers.h"
#include "framework/ListBox.h"
#include "framework/TextControls.h"
#include "framework/Thread.h"
#include "framework/Window.h"
#include "privileged/AuthenticatedShell.h"

class Window1 : public fw::Window {
 public:
  Window1();
  ~Window1() override;

  // The open main window, or a new one.
  static Window1& Instance();
  // The open main window; nullptr when there is none.
  static Window1* Current();

  // Goes on with a quit the user already confirmed, which a work window held
  // up to save its results first: the other windows close, then this one,
  // without asking again.
  void GoOnQuitting();

  std::vector<std::string> drive0, drive1, drive2;

  // Controls, by the names the rest of the program uses.
  std::array<fw::StaticText*, 2> StaticText2{};
  fw::Canvas* Canvas2 = nullptr;
  fw::Separator* Separator1 = nullptr;
  fw::PagePanel* PagePanel1 = nullptr;
  fw::ProgressBar* progress = nullptr;
  fw::StaticText* status = nullptr;
  fw::Canvas* back3 = nullptr;
  std::array<gCanvasButton*, 3> buttons{};
  std::array<fw::StaticText*, 15> desc{};
  std::array<fw::RadioButton*, 3> rad{};
  fw::PushButton* PushButton2 = nullptr;
  std::array<fw::ListBox*, 3> PopupMenu1{};
  std::array<fw::PushButton*, 4> prevbutton{};  // 1 to 3
  std::array<fw::PushButton*, 3> PushB{};
  std::array<fw::StaticText*, 3> emptyListNotes{};

  gDriveArbiter DriveArbiter;
  gDriveBuildDriveListClass gDriveBuildDriveListClass1;
  fw::Thread Thread1;
  fw::Thread ExploreOpener;
  gAuthenticatedShell Shell1;

  // Handlers.
  void DriveArbiter_BuildDriveList();
  void gDriveBuildDriveListClass1_Start();
  void gDriveBuildDriveListClass1_Complete();
  void gDriveBuildDriveListClass1_GotDevice(int32_t step);
  void gDriveBuildDriveListClass1_GotQuantity(int32_t count);
  void back_Paint(fw::Graphics& g);
  void Thread1_Run();
  void ExploreOpener_Run();
  void Canvas2_Paint(fw::Graphics& g);
  void StaticText2_Open(int index);
  void PagePanel1_Change();
  void buttons_RefreshWindow(int index);
  void buttons_Open(int index);
  void buttons_Action(int index);
  void PushB_Action(int index);
  void rad_Action(int index);
  bool PopupMenu1_CellTextPaint(int index, fw::Graphics& g, int row);
  bool PopupMenu1_CellBackgroundPaint(int index, fw::Graphics& g, int row);
  void PopupMenu1_Change(int index);
  void prevbutton_Action(int index);
  void PushButton2_Action();
  bool PushButton2_MouseDown();
  void Shell1_GotLine(const std::string& line);
  bool _FileClose_Action();
  bool _FileAttachDiskImage_Action();
  bool _FileRescan_Action();
  void InitialiseButton(int index);
  void UpdateData();
  void Setup_Pops();
  void MoveToStage2();

  std::vector<std::string>& DriveNames(int index);
  // How many refills have run to their end (for tests and the status).
  int CompletedRefills() const { return completedRefills_; }

 protected:
  void Event_Open() override;
  bool Event_CancelClose() override;
  void Event_Close() override;
  void Event_Activate() override {}

 private:
  void Layout();
  void CreateControls();
  void createModePage();
  void createDevicePages();
  void bindMenuHandlers();
  void refillOnce();
  void applyLists(const DeviceLists::Lists& lists);
  void showWhyEmpty(int index);
  void mountEveryDiskOnTheBootCd();
  // Closes every other window of the program, the work windows first, for
  // the quit; false when one refused.
  bool closeWorkWindows();

  bool quitConfirmed_ = false;  // only while GoOnQuitting closes the window
  bool refillRequested_ = false;
  std::vector<std::string> exploreOpenings_;  // devices whose explore window is still to open
  int completedRefills_ = 0;
  // Why the Recover list leaves out mounted volumes, as the last refill found.
  std::string volumesLeftOut_;
};
