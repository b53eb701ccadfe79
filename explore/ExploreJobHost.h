// What the explore window's scan and preview jobs need of the window: its
// device as it was when the window opened, the device node the tools read
// now, the found-file store, the progress window and the window's job flag.
// The window implements it; tests stand in for the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ToolDevice.h"
#include "explore/ExploreDevice.h"
#include "explore/FoundFileStore.h"
#include "explore/ProgressWindow.h"
#include "toolruns/ToolLines.h"

namespace explore {

// What became of a found file offered to the explore window: its format
// filter left it out, or the store took it or found it a duplicate.
enum class AddOutcome { Added, FilteredOut, Duplicate };

class ExploreJobHost {
 public:
  virtual ~ExploreJobHost() = default;

  // The window's device, taken from its drive record when the window opened.
  virtual const ExploreDevice& Device() const = 0;
  // The node the tools read for the window's device, looked up now; refused
  // (with the reason for the user) when the device is gone or is no longer
  // the one the window was opened for. ExploreToolDevice serves the window.
  virtual platform::ToolDevice ToolDevice() = 0;

  // The found-file store (store order: ascending start).
  // Offers a found file to the store; what became of it.
  virtual AddOutcome Process_FoundFile(const FoundFile& file) = 0;
  virtual size_t FoundFileCount() const = 0;
  // Shows the count of found files now (the window shows it a moment after
  // a file that comes in bulk), so that a figure read from FoundFileCount
  // is the one on view.
  virtual void ShowFoundCount() = 0;
  virtual std::optional<FoundFile> FoundFileAt(size_t index) const = 0;
  // Empties the store and the results list.
  virtual void Cleanup_Reset() = 0;

  // The window's one progress window (pProgress): opened for a job, which
  // closes it at its end; nullptr when none is open.
  // CloseProgress closes it and deletes it later: it may be called from
  // the progress window's own Stop.
  virtual ProgressWindow& OpenProgress(const std::string& title, uint64_t total) = 0;
  virtual ProgressWindow* Progress() = 0;
  virtual void CloseProgress() = 0;

  // Whether the window is busy with a job (`executing`): a new scan does not
  // start. SetExecuting(true) makes the scan the window's job, false ends it.
  virtual bool Executing() const = 0;
  virtual void SetExecuting(bool executing) = 0;

  // A scan has completed: "Salvage selected files" becomes the default
  // button, and the results may be saved to an archive.
  virtual void MakeSalvageDefault() = 0;
  virtual void SaveResults() = 0;
};

// The node of `device` for the tools: platform::ToolDevicePath, refused as
// well when the device's size is no longer the window's (a kernel name now
// used by another disk, a partition table rewritten).
platform::ToolDevice ExploreToolDevice(const ExploreDevice& device);

}  // namespace explore
