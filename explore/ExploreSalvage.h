// ExploreSalvage: the explore window's copying of the chosen found files out
// of their sources into a new dated folder, through the copy tool Ombrin run
// as administrator on the window's Harvest Shell.
//
// The window takes a snapshot of the chosen store records when the user
// presses "Salvage selected files" and hands it to Start; the job never
// reads the store again, so a store that changes meanwhile cannot shift one
// file's bytes under another's name. Start asks for the output folder,
// refuses one on any disk being read, one the tool could not be handed, or
// one with too little free space, creates the dated folder, starts the tool
// and opens the progress window. GotLine answers the tool's prompts one file
// at a time ("Salvage <date>/<format>/File<n>.<extension>"); ShellDone takes
// the shell's end.
//
// Every ending says what happened: how many of the chosen files were copied,
// and which failed and why. Each file is written as "File<n> (cut).<ext>" and
// takes its own name once the tool has written it whole, as the scanner does
// in the other modes: a file cut short (the source ended, a failed write,
// Stop, the tool's early end) is kept under its cut name with what was
// written, and one of which nothing was read is removed, as is every folder
// left empty (a format's folder, the dated folder). A copy tool that sudo's
// rules refuse ends the salvage with its path named. A copy tool that the
// device holds in a read cannot end until the device answers: the ending
// then says it still waits. A file whose unreadable stretches the tool
// wrote as zeros is copied whole and named in the summary as partial.
// One salvage at a time; the window says through `windowBusy` when it is
// busy with another job.
//
// The class is split by concern: starting (ExploreSalvageStart.cpp), the
// tool's dialogue (ExploreSalvageDialogue.cpp) and the endings
// (ExploreSalvageEnding.cpp). The tool side, the progress window, the
// renamer and the free-space reading go through protected virtual members,
// so that a test can stand in for them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/FolderItem.h"
#include "framework/Timer.h"
#include "explore/FoundFileStore.h"
#include "toolruns/ToolLines.h"

class gAuthenticatedShell;

namespace explore {

class ProgressWindow;

// What the window hands over at the salvage button.
struct SalvageRequest {
  std::vector<FoundFile> chosen;  // the chosen records, in store order
  size_t storeSize = 0;               // files in the whole store, for the progress window
  std::string device;                 // the window's BSD device name
  std::string blockSize;              // the window's block size as decimal text; "" when unknown
  int32_t salvageId = 0;              // the window's number for the results hook
};

class ExploreSalvage {
 public:
  // The reason given when the job ends its shell.
  static constexpr const char* kShellEndReason = "Harvest Shell";

  // Takes the window's Harvest Shell and handles its lines and its end.
  explicit ExploreSalvage(gAuthenticatedShell& harvestShell);
  virtual ~ExploreSalvage();
  ExploreSalvage(const ExploreSalvage&) = delete;
  ExploreSalvage& operator=(const ExploreSalvage&) = delete;

  // True while the window runs another job (a scan, an archive); asked at Start.
  std::function<bool()> windowBusy;
  // Raised with true when a salvage has started, with false when it has ended.
  std::function<void(bool running)> onRunningChanged;

  // The salvage button. True when the tool was started; otherwise the user
  // cancelled the folder dialog or was told why nothing started.
  bool Start(SalvageRequest request);
  bool Running() const { return state_ != State::Idle; }

  void GotLine(const std::string& line);  // a Harvest Shell line
  void ShellDone();                       // the Harvest Shell has ended or run out of commands
  void ShellRefused();                    // sudo's rules refused the copy tool
  // The window closes: the tool and the progress window go, with no message.
  void Abandon();
  // The program quits: the copy ends at once as a Stop does (what was
  // written kept, a file cut short under its cut name), without a word of
  // its own. What it kept is logged, and given by TakeQuitNote for the
  // window's close to tell.
  void StopForQuit();
  // What a copy stopped by a quit kept, in the words of Stop's ending: how
  // many files and in which folder, and the files kept cut short (not the
  // files it did not reach). Empty when none was stopped since.
  std::string TakeQuitNote();

  void Timer_CompletedSalvage_Action();
  void Timer_RanOutOfSpace_Action();

  int32_t filecounter = 0;     // the last output file number given; never reset
  int32_t pSalvagedFiles = 0;  // output files begun in this salvage
  uint64_t blocksread = 0;     // bytes the tool reports as written in this salvage
  // The folder the user chose, then the dated folder inside it.
  std::optional<fw::FolderItem> Output_Folder;
  ProgressWindow* pProgress = nullptr;
  fw::Timer Timer_CompletedSalvage;
  fw::Timer Timer_RanOutOfSpace;

 protected:
  // The tool side. A test overrides these to play the tool's part.
  virtual void Shell_Start(const std::string& commandLine);
  virtual void Shell_WriteLine(const std::string& text);
  virtual void Shell_End();
  virtual ProgressWindow* Progress_Create(const std::string& title, uint64_t total);
  // Hands the dated folder to the renamer; true when the renamer has it.
  virtual bool Renamer_Take(const fw::FolderItem& folder);
  // The bytes an ordinary user may still write on the volume of `path`.
  virtual std::optional<uint64_t> FreeBytes(const std::string& path);

 private:
  enum class State { Idle, Copying, Completing, OutOfSpace };
  enum class Status { Pending, Named, Copied, Failed };

  struct Item {
    FoundFile record;
    Status status = Status::Pending;
    std::string folderName;   // its format's folder in the dated folder
    std::string wholeName;    // "File3.jpg", its name once whole
    std::string outputName;   // the name it has: "File3 (cut).jpg" until whole
    std::string outputPath;   // the path named to the tool
    bool kept = false;        // its output file is there with bytes read from the source
    uint64_t written = 0;     // bytes the tool reported for it, zeros included
    uint64_t unreadable = 0;  // of them, bytes it could not read (zeros)
    std::string reason;       // why it failed
  };

  // Starting.
  bool outputFolderAllowed(const fw::FolderItem& folder, const SalvageRequest& request);
  bool pathsFit(const std::string& folderPath, const std::string& datedName,
                const SalvageRequest& request);
  bool spaceSuffices(const std::string& folderPath, const SalvageRequest& request);

  // The dialogue.
  void answerCommand();
  void finishFileInHand();
  std::string createOutputFile(Item& item);
  void takeChunk(const std::string& line);
  void takeUnreadable(const std::string& line);
  void settleOutput(Item& item);
  void failFileInHand(const std::string& reason);
  void failSource(const std::string& reason);
  void showProgress();

  // Endings.
  void leave();
  void endWithMessage(const std::string& cause);
  std::string summary() const;
  // Its first part: how many were copied and where, and the copied files
  // that hold zeros.
  std::string copiedText() const;
  // A file that failed, and what was kept of it.
  std::string failedLine(const Item& item) const;
  // The copied files that hold zeros for blocks that could not be read.
  std::vector<toolruns::OutputFileNote> partialFiles() const;
  int64_t copiedCount() const;

  gAuthenticatedShell& shell_;
  State state_ = State::Idle;
  std::vector<Item> items_;
  std::optional<size_t> inHand_;  // the item the tool is asked about
  bool copyAsked_ = false;        // "2" was answered for the item in hand
  std::string lastsource_;        // the source last answered; compared exactly
  bool sourceOpen_ = false;       // the tool has that source open
  bool diskFull_ = false;
  std::string blockSize_;
  int32_t salvageId_ = 0;
  size_t storeSize_ = 0;
  std::string outputRoot_;  // the dated folder's real path
  std::string quitNote_;    // what a copy stopped by a quit kept
  fw::Timer display_;       // hands the counts to the progress window while the tool is silent
};

}  // namespace explore
