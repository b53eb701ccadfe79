// PellmarFormatsWindow: the format manager. The explore window opens it
// modally over itself. It lists the scanner's built-in formats (fetched with
// the scanner's format-list query in its own administrator shell), narrows
// them by category and by a search text, lists the user's custom formats for
// renaming and deleting, and with Save makes the selected formats the ones
// the next scan enables.
//
// The format-list query, one at a time:
//   idle -> starting (shell authenticating) -> started (scanner launched)
//   -> sent (option line written at the scanner's first prompt)
//   -> listing ("TypesList,Start") -> ending ("TypesList,End", Timer1 on)
//   -> idle (Timer1 sorts the list and ends the shell).
// A restart ends the shell and switches Timer1 off first; a query start
// asked for while one is in flight joins it. Save is enabled only when no
// query runs and the last one delivered its whole list; a query that ends
// any other way says that the format list could not be read, and why (a
// scanner that sudo's rules refuse is named).
//
// The learner (FormatLearner.cpp) takes ten to 101 example files of one
// extension, dropped on the window or opened with File > Open, runs the
// learner tool Halvick on them and adds the format it learns to the custom
// formats. Process is enabled only with ten or more examples and no run in
// flight; a run works on the examples listed when it started.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/Buttons.h"
#include "formats/HalvickOutput.h"
#include "framework/Containers.h"
#include "framework/FolderItem.h"
#include "framework/InteractiveShell.h"
#include "framework/ListBox.h"
#include "framework/TextControls.h"
#include "framework/Thread.h"
#include "framework/Timer.h"
#include "framework/Window.h"
#include "privileged/AuthenticatedShell.h"

class PellmarFormatsWindow : public fw::Window {
 public:
  static constexpr int kWidth = 790, kHeight = 588;

  enum class QueryState { Idle, Starting, Started, Sent, Listing, Ending };

  PellmarFormatsWindow();
  ~PellmarFormatsWindow() override;

  // Sets the window up (drops, category bar, search field, the first query,
  // the custom list). The explore window calls it right after creating the
  // window, then shows the window modally.
  void Constructor();

  // Ends the query in progress and starts one with the current filter.
  void SetButtons();
  // Starts a query unless one is in flight, then refills the custom list
  // from the custom-format file.
  void GetFiles();
  // The custom list's names become the custom formats' names; the file is
  // written and the custom list refilled.
  void SaveData();

  // The learner: offers one example (nothing: refreshes the display), and
  // reports the refusal flags of the examples offered since they were cleared.
  // Offering one reads its first bytes off the event loop's thread, so it
  // waits for them in ExamplesThread, which offers the dropped and opened
  // examples; outside a thread the caller waits.
  void AddFile(const std::optional<fw::FolderItem>& file);
  void ReportStatus();
  // Examples dropped or opened are still being offered.
  bool addingExamples() const;
  bool learning() const { return learning_; }

  QueryState queryState() const { return queryState_; }
  // What the last query that failed said; empty after a whole list.
  const std::string& queryFailure() const { return queryFailure_; }
  // Milliseconds the scanner has, once started, to finish its list.
  int queryTimeLimitMs = 30000;

  // The option line that waits for the scanner's next prompt; empty when none waits.
  std::string command;

  fw::GroupBox* GroupBox2 = nullptr;
  fw::ListBox* ListBox2 = nullptr;  // built-in formats
  fw::TextField* EditField1 = nullptr;
  fw::StaticText* StaticText4 = nullptr;
  fw::ListBox* ListBox4 = nullptr;  // category bar
  fw::GroupBox* GroupBox1 = nullptr;
  fw::ListBox* ListBox1 = nullptr;  // custom formats
  fw::StaticText* StaticText3 = nullptr;
  fw::ListBox* ListBox3 = nullptr;  // the learner's examples
  fw::StaticText* StaticText1 = nullptr;
  fw::StaticText* StaticText2 = nullptr;
  fw::ProgressBar* ProgressBar1 = nullptr;
  fw::PushButton* PushButton2 = nullptr;  // Process
  fw::PushButton* PushButton1 = nullptr;  // Save
  gAuthenticatedShell gAuthenticatedShell4;
  fw::Timer Timer1;
  fw::Thread Thread1;
  fw::Thread ExamplesThread;
  fw::InteractiveShell Shell1;

  // The learner's examples and the refusal flags of the current add:
  // 0 extension mismatch, 1 duplicate, 2 too small, 3 unreadable.
  std::vector<fw::FolderItem> FileDropped;
  bool cond[4] = {false, false, false, false};

 protected:
  void Event_Close() override;
  void Event_DropObject(const std::vector<std::string>& paths) override;

 private:
  void buildControls();

  // The format-list query (FormatListQuery.cpp).
  void startQuery();
  void endQuery(const std::string& reason);
  void failQuery(const std::string& why);
  void gAuthenticatedShell4_GotLine(const std::string& line);
  void gAuthenticatedShell4_ReadyToStart();
  void gAuthenticatedShell4_Done();
  void gAuthenticatedShell4_Refused();
  void Timer1_Action();
  void QueryTimeLimit_Action();
  void updateSaveButton();

  // The category bar (CategoryBar.cpp).
  bool ListBox4_CellBackgroundPaint(fw::Graphics& g, int row, int column);
  bool ListBox4_CellTextPaint(fw::Graphics& g, int row, int column);
  bool ListBox4_CellClick(int column);
  void EditField1_TextChange();

  // The custom list (CustomFormatList.cpp).
  void refillCustomList();
  bool ListBox1_KeyDown(int key);
  void ListBox1_CellLostFocus(int row, int column);
  bool nameTaken(std::string_view name, int exceptRow) const;
  void deleteSelectedCustomFormats();

  // The learner (FormatLearner.cpp).
  void buildLearnerControls();
  bool _FileOpen_Action();
  bool ListBox3_KeyDown(int key);
  void PushButton2_Action();
  void shellExecute();
  void Shell1_DataAvailable();
  void Shell1_Completed();
  std::string getnewoutput();
  void addtodb();
  void refreshExamples();
  void updateProcessButton();
  void offerExamples(const std::vector<fw::FolderItem>& items);
  bool offerFolderOrFile(const fw::FolderItem& item);
  void offerQueuedExamples();

  // Save (FormatsSave.cpp).
  void PushButton1_Action();
  void Thread1_Run();

  QueryState queryState_ = QueryState::Idle;
  bool listWhole_ = false;
  bool saving_ = false;
  std::string queryFailure_;
  std::string lastToolMessage_;         // the scanner's or the shell's last word, for a failure
  std::set<std::string> builtInNames_;  // every built-in name listed in this window, lower case
  std::vector<std::string> saveNames_;  // the names Save enables, taken when it was pressed
  fw::Timer queryTimeLimit_;
  bool learning_ = false;
  std::deque<fw::FolderItem> offeredExamples_;  // waiting for ExamplesThread
  std::vector<fw::FolderItem> runExamples_;     // the examples of the run in flight
  std::unique_ptr<PellmarFunctions::HalvickOutput> halvickOutput_;
};
