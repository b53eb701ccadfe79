// PellmarUndeleteWindow: the work window of the Recover and Salvage modes.
//
// Undelete mode (title "Undelete", any letter case): the block-map tool
// Quorrel reports the free ranges of the device's volume and the scanner
// Mennick scans only those. Salvage mode (any other title): the scanner scans
// the whole device. Either way the scanner writes every file it recognises,
// of the categories chosen in the picker, into a new dated sub-folder of an
// output folder on another drive, while the progress sheet shows the run.
//
// The class is split by concern: construction, layout and drawing
// (PellmarUndeleteWindow.cpp), starting a run (UndeleteStart.cpp), the
// tools' dialogue (UndeleteDialogue.cpp) and the endings (UndeleteEnding.cpp).
// The tool side goes through the protected Shell_* members, so that a test
// can stand in for the tools line by line. The window's shell signs in as
// the window opens, so that Start runs the tools at once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/FolderItem.h"
#include "framework/Timer.h"
#include "framework/Window.h"
#include "platform/ToolDevice.h"
#include "privileged/AuthenticatedShell.h"
#include "quickrecovery/PellmarProgressWindow.h"
#include "toolruns/ScannerWork.h"
#include "toolruns/ToolLines.h"

namespace fw {
class Canvas;
class Graphics;
class ListBox;
class PushButton;
class StaticText;
}  // namespace fw

class PellmarUndeleteWindow : public fw::Window {
 public:
  static constexpr int kWidth = 510, kHeight = 406;
  // The reason given when the window ends its shell.
  static constexpr const char* kShellEndReason = "Bare Shell For Undelete Window";

  // Refuses (with a message to the user) a device that is not in the drive
  // list, or a name that is no device name: nullptr then. The window shows.
  static PellmarUndeleteWindow* Open(const std::string& device, const std::string& title);

  PellmarUndeleteWindow(const std::string& device, const std::string& title);
  ~PellmarUndeleteWindow() override;

  bool UndeleteMode() const;

  // Writes the program-wide category filter and repaints the picker of every
  // open quick-recovery window.
  static void SetSalvageFilter(const std::string& filter);

  // Run state, as the tools' dialogue reads and writes it. The scanner's
  // work (the Salvage line, or the free ranges) waits in `work` for its prompts.
  toolruns::ScannerWork work;
  double blocksread = 0;
  bool executing = false;
  std::string dablocksizeyo;
  std::string myformat;
  bool fataldiskerror = false;
  double devsize = 0;
  std::string thedevice;
  PellmarProgressWindow* myprogress = nullptr;
  double scanskipped = 0;  // the device's bytes before the scan's position in no range given
  int32_t filecounter = 0;
  std::optional<fw::FolderItem> Output_Folder;
  int32_t BadBlocks = 0;

  // Controls.
  fw::Canvas* Rectangle1 = nullptr;
  fw::PushButton* PushButton1 = nullptr;
  gAuthenticatedShell gAuthenticatedShell1;
  fw::Canvas* Canvas1 = nullptr;
  fw::Timer Timer_RanOutOfSpace;
  fw::Timer Timer_CompletedScanning;
  fw::StaticText* StaticText1 = nullptr;
  fw::ListBox* ListBox1 = nullptr;
  std::array<fw::Canvas*, 4> back{};  // indices 0 (header) and 3 (footer)

  // Operations of the run.
  void PushButton1_Action();
  void Setup_StartFullScan();
  void gAuthenticatedShell1_GotLine(const std::string& line);
  std::string Process_WriteName();
  void Cleanup_StopScanning();
  void Cleanup_Reset();
  void Progress_Open();
  void Progress_Close();
  void Timer_RanOutOfSpace_Action();
  void Timer_CompletedScanning_Action();

  // The sheet's Stop: ends the run at once.
  void Progress_Stop();
  // The shell has ended or run out of commands.
  void gAuthenticatedShell1_Done();
  // sudo's rules refused the tool that was to run: the run ends and names it.
  void gAuthenticatedShell1_Refused();

  // What the run took at Start.
  const std::string& RunFilter() const { return runFilter_; }
  const std::string& RunOutputPath() const { return runOutputPath_; }

 protected:
  void Event_Open() override;
  void Event_Close() override;
  void Event_Activate() override;

  // The tool side. A test overrides these to play the tools' part.
  virtual void Shell_WriteLine(const std::string& text);
  // Signs the shell in ahead of a run; nothing when it runs already.
  virtual void Shell_SignIn();
  // Signed in ahead and idle, or still signing in: nothing has run on it.
  virtual bool Shell_SignedInAhead();
  virtual void Shell_Start();
  virtual void Shell_End();
  virtual bool Shell_IsRunning();
  virtual PellmarProgressWindow* Progress_Create();

 private:
  void CreateControls();
  void Canvas1_Paint(fw::Graphics& g);
  bool ListBox1_CellBackgroundPaint(fw::Graphics& g, int row, int column);
  bool ListBox1_CellTextPaint(fw::Graphics& g, int row, int column, int x, int y);
  bool ListBox1_CellClick(int row, int column, int x, int y);
  void back_Paint(int index, fw::Graphics& g);
  bool back_MouseDown(int index, int x, int y);
  bool _FileClose_Action();

  // Starting a run.
  bool readDriveRecordAtStart();
  bool outputFolderAllowed(const fw::FolderItem& folder);
  std::string salvageOptionLine(const std::string& outputPath) const;
  std::string rangeOptionLine(const std::vector<toolruns::FreeRange>& ranges) const;
  bool optionLinesWritable(const std::string& outputPath);
  void stopTools();

  // The dialogue.
  void answerOptionPrompt();
  void takeCounts(const std::string& line);
  // Ends the run that is under way (if any) and tells the user why, with
  // what was saved.
  void endRun(const std::string& cause);
  std::string savedSummary() const;
  // At the run's end: the folders of the run that hold no file go, and the
  // run's folder with them when it is left empty (Output_Folder then none).
  void removeEmptyFolders();
  // How much of what the run was to search it searched, the scanner having
  // counted `scannerBytes`, and that the full output disk ended it.
  std::string searchedPart(double scannerBytes) const;
  // The files in the run's folder, and those of them named as cut (which
  // a scanner ended in the middle of a file leaves).
  struct SavedFiles {
    int64_t count = 0;
    std::vector<std::string> cutPaths;  // in the run's folder
  };
  SavedFiles savedFiles() const;

  static std::vector<PellmarUndeleteWindow*>& openWindows();

  std::string title_;
  std::string runFilter_;         // the category filter taken at Start
  std::string runSizeText_;       // the drive record's "Size", taken at Start
  std::string runBlockSizeText_;  // its "Preferred Block Size", taken at Start
  std::string runOutputPath_;     // the sub-folder's path as checked, ending "/"
  // The device node the tools read, looked up once a run.
  platform::RunDevice runDevice_{[this] { return platform::ToolDevicePath(thedevice); }};
  std::string fatalReason_;       // the scanner's reason for a fatal read error
  bool sawFinished_ = false;      // the scanner said "Finished" in this run
  bool sawMapCompleted_ = false;  // the block-map tool finished its map in this run
  // The scanner's byte count when it said the output disk was full.
  std::optional<double> searchedAtDiskFull_;
  // The files of the run the scanner wrote cut short or with unreadable
  // blocks, and those it left out for want of room.
  std::vector<toolruns::OutputFileNote> cutFiles_, partialFiles_, leftOut_;
};
