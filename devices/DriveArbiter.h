// gDriveArbiter: the device watcher. On each tick, while the application is
// in front and no build runs, it counts the raw device nodes ("ls /dev/rdisk*"
// split at "/dev/") and the mount table's lines ("mount" split at CR); when
// either count or either listing differs from the stored one, or the stored
// device count is -1, it stores them, forgets the volumes kept for painting
// (KeptMountedVolumes) and raises BuildDriveList (a device that goes while
// another comes changes the listing, not the count). Otherwise, while the
// list marks a device as not answering, it asks that device again without
// waiting and raises BuildDriveList once it has answered. All answers come
// from one listing of the devices. Every tick then sets the period to
// 3000 ms and raises Poll.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/Timer.h"

class gDriveArbiter : public fw::Timer {
 public:
  int32_t FirstButton = 0;  // not used

  // Never raised; windows may bind handlers all the same.
  std::function<void()> UpdateList;
  std::function<void()> EnableButtons;
  std::function<void()> DisableButtons;
  // Raised when the devices or the mounts changed.
  std::function<void()> BuildDriveList;
  // Raised at the end of every tick.
  std::function<void()> Poll;

  // One tick; the timer calls it.
  void Event_Action() override;
};
