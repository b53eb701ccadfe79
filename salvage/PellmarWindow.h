// PellmarWindow: the explore window of the Expert mode, one per use of the
// main window's Explore action, for one device. It holds the device's facts,
// the scan options, the found-file store and its results list, three
// privileged shells (scan, preview, copy), its timers and threads, and the
// progress window of the job that runs.
//
// One job at a time. A scan, a salvage, an archive save or an archive
// import holds the window's job slot from BeginJob to EndJob; while it does,
// the buttons and menu items that would start another job are disabled or
// refuse (a preview stays allowed, it has a shell of its own). Each job
// opens its progress window into pProgress (an import keeps its own) and
// the display timer feeds only a scan's or a salvage's.
//
// Closing the window stops everything first: the five timers, the three
// threads (a kill unwinds each body, so its scope guards end its work), the
// three shells and the progress window. With results that were never saved,
// or a scan running, the user is asked first (Save, Don't Save, Cancel).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/Buttons.h"
#include "framework/Containers.h"
#include "framework/FolderItem.h"
#include "framework/ListBox.h"
#include "framework/TextControls.h"
#include "framework/Thread.h"
#include "framework/Timer.h"
#include "framework/Window.h"
#include "privileged/AuthenticatedShell.h"
#include "salvage/ExploreDevice.h"
#include "salvage/FoundFileStore.h"
#include "salvage/ProgressWindow.h"
#include "salvage/ResultsList.h"

namespace salvage {

class PellmarWindow : public fw::Window {
 public:
  static constexpr int kWidth = 800, kHeight = 500;
  enum class Job { None, Scan, Salvage, Save, Import };

  // Opens a window for the device and returns it (it deletes itself when it
  // closes); nothing, after telling the user why, when the device cannot be explored.
  static PellmarWindow* Open(const std::string& bsdName);

  explicit PellmarWindow(const ExploreDevice& device);
  ~PellmarWindow() override;

  // The device, as the window was built for it.
  const std::string thedevice;
  const std::string dablocksizeyo;
  const uint64_t devsize;
  const std::string myformat;
  const int32_t SalvageID;

  // State shared with the jobs.
  bool executing = false;  // a scan or an import runs: a new scan does not start
  uint64_t blocksread = 0;
  int32_t BadBlocks = 0;
  bool fataldiskerror = false;
  uint64_t disp_blocksread = 0;  // progress values waiting for the display timer
  std::string disp_badblocks;
  std::string disp_count;
  std::unique_ptr<ProgressWindow> pProgress;
  std::optional<fw::FolderItem> savefile;  // the archive last chosen to save or import

  // The job slot. BeginJob is refused (false) while another job holds it;
  // it clears the display values. EndJob gives the slot back.
  bool BeginJob(Job job);
  void EndJob();
  Job RunningJob() const { return job_; }
  // Closes and empties pProgress when it holds a window.
  void CloseProgress();
  // Ends a running scan at once: the Scan Shell, the progress window, the slot.
  void StopScan();

  // The found-file store and its list.
  FoundFileStore store;
  void Process_FoundFile(const std::string& extension, const std::string& type, uint64_t start,
                         uint64_t length, const std::string& source);
  bool Process_ValidType(const std::string& type) const;
  void Cleanup_Reset();
  // Results that came from a scan and were not saved since.
  bool HasUnsavedResults() const { return unsavedResults_; }

  // The result archive.
  void SaveResults();
  void OpenFile();

  // Controls.
  fw::GroupBox* GroupBox2 = nullptr;
  fw::PushButton* PushButton2 = nullptr;  // the format manager
  fw::RadioButton* RadioButton1[2] = {};  // free space, entire device
  fw::GroupBox* GroupBox1 = nullptr;
  fw::RadioButton* RadioButton2[2] = {};  // fast, slow
  fw::StaticText* StaticText2 = nullptr;  // instructions
  fw::PushButton* PushButton4 = nullptr;  // import a prior scan
  fw::PushButton* PushButton3 = nullptr;  // start a new scan
  fw::PushButton* PushButton1 = nullptr;  // salvage selected files
  fw::ListBox* ListBox1 = new fw::ListBox;
  fw::StaticText* StaticText1 = nullptr;  // found count
  ResultsList results{*ListBox1, store};

  // Scan Shell, Preview Shell, Harvest Shell; each job binds its own line handler.
  gAuthenticatedShell gAuthenticatedShell1, gAuthenticatedShell2, gAuthenticatedShell3;
  fw::Timer Timer_CompletedScanning, Timer_CompletedSalvage, Timer_RanOutOfSpace;
  fw::Timer disp_updatetimer;
  fw::Timer Timer1;
  fw::Thread Thread_GeneralSalvage, OpenThread, SaveThread;

  // Event handlers, public so that tests can raise them.
  bool ListBox1_MouseDown(int x, int y);
  void ListBox1_Change();
  bool _EditSelectAll_Action();
  bool _FileSave_Action();
  bool _FileOpen_Action();
  bool _FileClose_Action();
  void PushButton2_Action();
  void PushButton4_Action();
  void disp_updatetimer_Action();
  void Timer1_Action();
  bool Event_KeyDown(int key) override;

 protected:
  void Event_Open() override;
  bool Event_CancelClose() override;
  void Event_Close() override;

 private:
  void CreateControls();
  void AddMenuHandlers();
  void updateFoundCount();
  void updateJobControls();
  void SaveThread_Run();
  void OpenThread_Run();
  std::string progressTitle(const std::string& job) const;

  Job job_ = Job::None;
  bool unsavedResults_ = false;
  bool closeAfterSave_ = false;
};

}  // namespace salvage
