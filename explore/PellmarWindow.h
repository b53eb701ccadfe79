// PellmarWindow: the explore window of the Expert mode, one per use of the
// main window's Explore action, for one device. It holds the device's facts,
// the scan options, the found-file store and its results list, three
// privileged shells, and the jobs that run on them: the scan (Scan Shell),
// the preview of one found file (Preview Shell) and the salvage of the
// chosen files (Harvest Shell). The jobs keep their own timers; the window
// hands each its shell's events and its buttons' presses.
//
// One job at a time. A scan, a salvage, an archive save or an archive
// import holds the window's job slot from BeginJob to EndJob; while it does,
// the buttons and menu items that would start another job are disabled or
// refuse (a preview stays allowed, it has a shell of its own). A scan and a
// save show their progress in pProgress, which only they feed; a salvage
// and an import keep a progress window of their own.
//
// Closing the window stops everything first: the jobs, the timers, the
// threads (a kill unwinds each body, so its scope guards end its work), the
// three shells and the progress window. With results that were never saved,
// or a scan running, the user is asked first (Save, Don't Save, Cancel; no
// Cancel when the program must end, nothing when a stop signal ends it).
#pragma once

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Buttons.h"
#include "framework/Containers.h"
#include "framework/FolderItem.h"
#include "framework/ListBox.h"
#include "framework/TextControls.h"
#include "framework/Thread.h"
#include "framework/Timer.h"
#include "framework/Window.h"
#include "privileged/AuthenticatedShell.h"

class PellmarFormatsWindow;
#include "explore/ArchiveDevice.h"
#include "explore/ExploreDevice.h"
#include "explore/ExploreJobHost.h"
#include "explore/ExplorePreview.h"
#include "explore/ExploreSalvage.h"
#include "explore/ExploreScan.h"
#include "explore/FoundFileStore.h"
#include "explore/JobShell.h"
#include "explore/ProgressWindow.h"
#include "explore/ResultsList.h"

namespace explore {

class ArchiveReader;

class PellmarWindow : public fw::Window, public ExploreJobHost {
 public:
  static constexpr int kWidth = 800, kHeight = 500;
  enum class Job { None, Scan, Salvage, Save, Import };

  // Opens a window for the device and returns it (it deletes itself when it
  // closes); nothing, after telling the user why, when the device cannot be explored.
  static PellmarWindow* Open(const std::string& bsdName);
  // The same with the device's facts read already (ReadExploreDevice), and
  // the refusal they gave when there are none.
  static PellmarWindow* Open(const std::optional<ExploreDevice>& device, const std::string& refusal);

  explicit PellmarWindow(const ExploreDevice& device);
  ~PellmarWindow() override;

  // The device, as the window was built for it.
  const ExploreDevice device;  // thedevice, dablocksizeyo, devsize, myformat
  const int32_t SalvageID;

  std::unique_ptr<ProgressWindow> pProgress;
  std::optional<fw::FolderItem> savefile;  // the archive last chosen to save or import

  // The job slot. BeginJob is refused (false) while another job holds it.
  // EndJob gives the slot back. The window is busy exactly while a job holds it.
  bool BeginJob(Job job);
  void EndJob();
  Job RunningJob() const { return job_; }

  // Closes the window as part of a quit the user has confirmed. Where the
  // user chooses to save the results first, the window closes once they are
  // saved and then calls `goOnQuitting`. False while the window stays open.
  bool CloseForQuit(std::function<void()> goOnQuitting);
  // A quit the user has confirmed stops the window's copy at once, before
  // anything more is asked. The window's close then says what the stopped
  // copy kept and where: at the head of its question about the results, or
  // on its own where it asks nothing.
  void StopCopyForQuit();

  // The found-file store and its list.
  FoundFileStore store;
  bool Process_ValidType(const std::string& type) const;
  void Cleanup_Reset() override;
  // Results that came from a scan and were not saved since.
  bool HasUnsavedResults() const { return unsavedResults_; }

  // The result archive.
  void SaveResults() override;
  void OpenFile();

  // What the scan and the preview use of the window.
  const ExploreDevice& Device() const override { return device; }
  platform::ToolDevice ToolDevice() override { return ExploreToolDevice(device); }
  // Offers a found file: the format filter, then the store.
  AddOutcome Process_FoundFile(const FoundFile& file) override;
  size_t FoundFileCount() const override { return store.size(); }
  void ShowFoundCount() override;
  std::optional<FoundFile> FoundFileAt(size_t index) const override;
  ProgressWindow& OpenProgress(const std::string& title, uint64_t total) override;
  ProgressWindow* Progress() override { return pProgress.get(); }
  // Closes pProgress and deletes it later: a job's Stop may come from it.
  void CloseProgress() override;
  bool Executing() const override { return job_ != Job::None; }
  void SetExecuting(bool running) override;
  void MakeSalvageDefault() override;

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

  // Scan Shell, Preview Shell, Harvest Shell, and the jobs that run on them.
  gAuthenticatedShell gAuthenticatedShell1, gAuthenticatedShell2, gAuthenticatedShell3;
  AuthenticatedJobShell scanPort{gAuthenticatedShell1}, previewPort{gAuthenticatedShell2};
  ExploreScan scan{*this, scanPort};
  ExplorePreview preview{*this, previewPort};
  ExploreSalvage harvest{gAuthenticatedShell3};
  fw::Timer Timer1;
  fw::Thread OpenThread, SaveThread;
  fw::Thread SelectionThread;  // gathers the chosen rows' files for the salvage

  // Event handlers, public so that tests can raise them.
  bool ListBox1_MouseDown(int x, int y);
  void ListBox1_Change();
  void PushButton1_Action();
  void PushButton3_Action();
  bool _EditSelectAll_Action();
  bool _FileSave_Action();
  bool _FileOpen_Action();
  bool _FileClose_Action();
  void PushButton2_Action();
  void PushButton4_Action();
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
  // The found count and every group's count, as the store holds them now.
  void showCounts();
  // Shows them at the next refresh, a few times a second, when a scan or an
  // import adds files by the thousand.
  void showCountsSoon();
  void updateJobControls();
  void SaveThread_Run();
  void OpenThread_Run();
  void SelectionThread_Run();
  std::string progressTitle(const std::string& job) const;
  // The save that the close question asked for will not close the window;
  // or it has nothing more to do, and the window closes.
  void keepOpenAfterSave();
  void closeOnceSaved();
  // This window's device as an archive records it, identified as the window
  // opens: a save then reads nothing of a device that may not answer (a
  // failing disk, a stopped scan's read that has not yet returned).
  static ArchiveDevice identify(const ExploreDevice& device);
  // Whether the archive may replace the results: it is one, the window's
  // device can be read, and the archive was made from it. The user is told
  // why not, or that the device cannot be checked.
  bool importMayGoOn(ArchiveReader& reader, const fw::FolderItem& archive,
                     const platform::ToolDevice& node);
  // The import's steps after the check: the archive's files into the store
  // (as read from `source`), until its end or Stop; then the word to the user.
  struct ImportTally;
  ImportTally importFiles(ArchiveReader& reader, ProgressWindow& progress,
                          const std::string& source);
  void reportImport(const fw::FolderItem& archive, const ImportTally& tally);
  // The windows that belong to this one and stand in front of it.
  std::vector<QWidget*> ownedWindows() const;

  const ArchiveDevice archivedDevice_;  // the device the results are saved as made from
  Job job_ = Job::None;
  fw::Timer countsTimer_;  // once, a moment after a file that the counts do not show yet
  bool unsavedResults_ = false;
  bool closeAfterSave_ = false;
  std::function<void()> goOnQuitting_;  // the quit that the close asking for a save was part of
  QPointer<ProgressWindow> importProgress_;
  QPointer<PellmarFormatsWindow> formatsWindow_;
};

}  // namespace explore
