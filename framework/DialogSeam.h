// Where a test stands in for the user at the program's dialogs, and sees
// what the program would have opened on the desktop.
//
// While a DialogSeam lives, no dialog is shown: each dialog takes the first
// answer queued for its kind instead (a path for the file dialogs, a button
// caption for the message box, or nothing, which is Cancel), and a dialog
// with no answer queued counts as cancelled. Every dialog asked is recorded
// with its text (the prompt or the message), and every item the program
// launches is recorded instead of being opened (and counts as opened, or,
// with launchesFail, as what nothing on the computer opens). One seam at a
// time.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fw {

enum class DialogKind { OpenFile, SelectFolder, SaveAs, Message };

class DialogSeam {
 public:
  struct Asked {
    DialogKind kind;
    std::string text;
    bool answered;  // false: nothing was queued, so it counted as cancelled
    std::string folder = {};  // the folder a file dialog opens in
  };

  DialogSeam();
  ~DialogSeam();
  DialogSeam(const DialogSeam&) = delete;
  DialogSeam& operator=(const DialogSeam&) = delete;

  // std::nullopt answers Cancel.
  void Queue(DialogKind kind, std::optional<std::string> answer);

  std::vector<Asked> asked;
  std::vector<std::string> launched;  // paths, in launch order
  bool launchesFail = false;          // as where no browser or file manager is set

  // For the dialogs themselves: nothing when no seam is active (show the
  // dialog); else the answer to take, std::nullopt inside meaning Cancel.
  static std::optional<std::optional<std::string>> take(DialogKind kind, const std::string& text,
                                                        const std::string& folder = {});
  // Nothing when no seam is active (launch it); else whether the launch
  // counts as done.
  static std::optional<bool> takeLaunch(const std::string& path);

 private:
  std::map<DialogKind, std::deque<std::optional<std::string>>> queued_;
};

}  // namespace fw
