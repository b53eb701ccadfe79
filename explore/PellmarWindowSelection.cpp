// "Salvage selected files": the files of the chosen rows, gathered in a
// cooperative thread that gives the event loop its turns (a group row of a
// million files, or thousands of range rows, take a while), then handed to
// the salvage. The salvage's job slot is held meanwhile, so no scan or
// import changes the store under the walk.
#include <QMetaObject>

#include <set>

#include "base/ScopeGuard.h"
#include "explore/PellmarWindow.h"
#include "explore/SalvageTexts.h"
#include "explore/TimeSlice.h"
#include "shared/DialogFunctions.h"
#include "shared/FileSystemHelpers.h"
#include "shared/ProgramState.h"

namespace explore {

void PellmarWindow::PushButton1_Action() {
  if (!BeginJob(Job::Salvage)) {
    gDialogFunctions::Global_Dialog(ExploreSalvageTexts::kText_WindowBusy());
    return;
  }
  gVarnholtGlobals1::Thread_Run(&SelectionThread);
}

void PellmarWindow::SelectionThread_Run() {
  bool handedOver = false;
  tovrin::ScopeGuard ending([this, &handedOver] {
    if (!handedOver && job_ == Job::Salvage && !harvest.Running()) EndJob();
  });
  // The chosen files as they stand now: the salvage never reads the store again.
  std::set<size_t> chosen;
  TimeSlice slice;
  for (int row = 0; row < ListBox1->ListCount(); ++row) {
    if (!ListBox1->Selected(row)) continue;
    for (size_t index : results.FilesOfRow(row)) {
      chosen.insert(index);
      slice.Yield();
    }
    slice.Yield();
  }
  SalvageRequest request{{}, store.size(), device.thedevice, device.dablocksizeyo, SalvageID};
  request.chosen.reserve(chosen.size());
  for (size_t index : chosen) {
    request.chosen.push_back(store.FileAt(index));
    slice.Yield();
  }
  // The salvage starts on the event loop, as from the button: it asks for a
  // folder and takes the slot for its run.
  handedOver = true;
  QMetaObject::invokeMethod(
      this,
      [this, request = std::move(request)]() mutable {
        if (job_ == Job::Salvage && !harvest.Running()) EndJob();
        // Not once the window has closed, nor while the program quits.
        if (isVisible() && !gVarnholtGlobals1::gQuitting) harvest.Start(std::move(request));
      },
      Qt::QueuedConnection);
}

}  // namespace explore
