// The progress window of a long job (a scan, a salvage, saving or loading a
// result archive): a Stop button over a ProgressInfoPane.
//
// The window never ends a job. Stop, and closing the window by its close
// box, raise pCancelled and call onStop; the job's owner polls the one or
// hears the other, ends the job and then closes the window with Close()
// and deletes it. A window closed by its
// close box hides at once and its display stops; updates are still taken.
//
// Usage by an owner:
//   auto progress = std::make_unique<ProgressWindow>("Scanning /dev/sdb1", true, total,
//                                                    L::kCaption_BadBlocks(), L::kCaption_Found());
//   progress->mUpdate(done, badBlocksText, foundText, "");   // at the owner's pace
//   if (progress->pCancelled) { progress->Close(); progress.reset(); /* end the job */ }
#pragma once

#include "framework/Window.h"
#include "explore/ProgressInfoPane.h"
#include "explore/WallClock.h"

#include <cstdint>
#include <functional>
#include <string>

class QPushButton;

namespace explore {

class ProgressWindow : public fw::Window {
 public:
  static constexpr int kWidth = 400, kHeight = 460;

  // `title` names the job and its device ("Scanning /dev/sdb1"), so that several
  // progress windows can be told apart. Bytes mode or items mode, the job's
  // total, and the captions of rows 5 and 6. The window shows at once.
  ProgressWindow(const std::string& title, bool bytesMode, uint64_t totalSize,
                 const std::string& caption5, const std::string& caption6,
                 WallClock clock = SystemWallClock);

  // Set by Stop or by the close box; read by the job's owner.
  bool pCancelled = false;
  // Called when pCancelled is set, so that a job stops at once even while
  // its tools are silent.
  std::function<void()> onStop;

  void mUpdate(uint64_t done, const std::string& text5, const std::string& text6,
               const std::string& text7);
  void mUpdate(uint64_t done);
  // The owner's close at the end of the job: no stop request.
  void Close();

  ProgressInfoPane& pane() { return *cProgressInfoPane; }
  QPushButton* stopButton() const { return cPushButton; }

 protected:
  void Event_Close() override;

 private:
  void cPushButton_Action();
  void requestStop();

  QPushButton* cPushButton = nullptr;
  ProgressInfoPane* cProgressInfoPane = nullptr;
  bool closedByOwner_ = false;
};

}  // namespace explore
