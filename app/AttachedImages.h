// Disk images attached from the main window (File > Attach Disk Image):
// each file is attached with `hdid -nomount`, read-only and without mounting
// anything, with the user's own rights; where that is not allowed (no disk
// service, or one that refuses), through the administrator shell the user
// signed in to. The images this program attached are detached again when it
// quits, each the way it was attached. A file that is attached already is
// not attached a second time.
#pragma once

#include <string>
#include <vector>

#include "framework/FolderItem.h"

namespace AttachedImages {

struct Outcome {
  bool attached = false;
  // For the user: why the file was not attached, or what was (not) found on
  // it; empty when there is nothing to say.
  std::string message;
};

// Runs hdid in a synchronous shell with the user's own rights, then, where
// it is not allowed, losetup through sudo.
Outcome Attach(const fw::FolderItem& image);

// The whole disks this program attached and has not detached yet.
const std::vector<std::string>& AttachedDisks();

// Detaches them; the ones that could not be detached stay listed.
void DetachAll();

}  // namespace AttachedImages
