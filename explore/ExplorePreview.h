// The explore window's preview of one found file: the scanner, on the
// window's Preview Shell, extracts the file from the device into the
// private temporary folder as "789012347891", which then gets the file's
// extension and goes to the previewer.
//
// The scanner stays after a preview, waiting at its prompt, and the next
// preview's line goes to it at once; Ready starts it ahead of the first
// (the window does when a group of files is opened), and has it load its
// catalogue while it waits. One preview at a time:
// a new one ends the running one before its files are removed (the scanner
// creates its file exclusively), and the next starts a scanner of its own.
// The scanner is answered only at its prompts. A preview keeps its own errors (a device
// that cannot be read, a refused line, a file not found) and reports them;
// they do not touch a scan that runs beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/FolderItem.h"
#include "explore/ExploreJobHost.h"
#include "explore/JobShell.h"
#include "toolruns/ScannerWork.h"

namespace explore {

class ExplorePreview {
 public:
  // A longer file is not previewed; exactly this many bytes are.
  static constexpr uint64_t kMaxPreviewBytes = 10485760;

  ExplorePreview(ExploreJobHost& host, JobShell& shell);
  ~ExplorePreview();
  ExplorePreview(const ExplorePreview&) = delete;
  ExplorePreview& operator=(const ExplorePreview&) = delete;

  // One file row is selected alone: previews the file at that store index.
  void Preview(size_t index);
  // Starts the scanner to wait at its prompt for the next preview; nothing
  // when one runs already.
  void Ready();
  // The Preview Shell's events.
  void gAuthenticatedShell2_GotLine(const std::string& line);
  void gAuthenticatedShell2_Done();
  // sudo's rules refused the scanner (Refused): a preview that waits for it
  // fails and names it; the next preview tries it anew.
  void gAuthenticatedShell2_Refused();
  // The window closes: the extraction ends without a word.
  void Abandon();
  bool Running() const { return running_; }

  // The line and the source waiting for the scanner's prompts.
  std::vector<std::string> DastrelLines2, DastrelSources2;
  toolruns::ScannerReport report;  // the preview's own: no scan hears of them

  // Free bytes of the volume that holds a folder, and the hand-over to the
  // previewer (the extracted file, and the found file's name and type to
  // show it by); tests put their own in place.
  std::function<double(const fw::FolderItem&)> freeSpace;
  std::function<void(const fw::FolderItem&, const std::string&)> showPreview;

 private:
  void Process_FoundFilePreview(const std::string& extension);
  void startScanner();
  void answerOptionPrompt();
  void finish();
  void fail(const std::string& why);

  ExploreJobHost& host_;
  JobShell& shell_;
  std::string shownName_;  // the running preview's found file, as the previewer names it
  bool running_ = false;
  bool awaitingSource_ = false;
  bool scannerUp_ = false;  // started on the shell, and not ended since
  bool atPrompt_ = false;   // its option prompt waits unanswered
  bool catalogueAsked_ = false;  // it was given a line, and has its catalogue
};

}  // namespace explore
