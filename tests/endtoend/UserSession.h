// One end-to-end session, as root: a throwaway account with the right to
// run the bundle's tools through sudo, a virtual screen, a memory card (a
// copy of a card image attached read-only to a loop device and mounted
// read-only through FUSE, as a desktop mounts an inserted card), an output
// disk of its own (ext4 on a loop device, owned by the account), and the
// program started from the bundle as the account. Everything is undone by
// the clean-up guard however the test ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/endtoend/CleanupGuard.h"
#include "tests/endtoend/VirtualDesktop.h"
#include "tests/support/ThrowawayAccount.h"

class FailingDisk;

namespace endtoend {

// The throwaway account a session runs the program as.
struct SessionAccount {
  std::string name;                       // unique to the suite that uses it
  std::vector<std::string> rootCommands;  // what sudo's rules let it run (ThrowawayAccount)
};

// The account of most flows: it runs the bundle's tools (under nice), the
// start-up probe and the main window's listing as root, and nothing else.
SessionAccount ToolsAccount();

class UserSession {
 public:
  // `screenshots`: the folder the step pictures go to.
  UserSession(const std::string& screenshots, const SessionAccount& account);
  ~UserSession();

  // Why the session cannot run here (not root, a tool missing): a reason to skip.
  static std::string WhyNot();

  // Attaches a copy of `image` read-only; a partitioned image gets its
  // partitions. Its FAT volume (the image itself, or its first partition) is
  // mounted read-only at a folder named `volumeName`, and the copy is named
  // after it too. The loop device belongs to the account then, as a desktop's
  // own attaching does it. Returns it.
  std::string insertCard(const std::string& image, const std::string& volumeName);
  // The same, the card served as a slow disk does: every read of the bytes
  // `held` (start, length) waits until ReleaseDisks, and waits again after
  // HoldDisks. Returns the card's device, or empty (and why in `whyNot`).
  std::string insertHeldCard(const std::string& image, const std::string& volumeName,
                             std::pair<uint64_t, uint64_t> held, std::string& whyNot);
  // Another disk of files the account reads (an ext4 image, copied), served
  // slow as the card is and mounted read-only at a folder named `volumeName`
  // by the kernel, as a desktop mounts a disk: a reader waiting there can be
  // ended (one that the FUSE FAT driver holds cannot end before the driver
  // answers its close). Returns that folder, or empty (and why in `whyNot`).
  std::string insertHeldDisk(const std::string& image, const std::string& volumeName,
                             std::pair<uint64_t, uint64_t> held, std::string& whyNot);
  // Holds and lets go every slow disk at once: the card and the others.
  void HoldDisks();
  void ReleaseDisks();
  // The card copy's file, as its disk image row names it.
  const std::string& cardImage() const { return cardCopy_; }
  // The hash of the card copy as inserted, and now.
  const std::string& cardHashAtStart() const { return cardHash_; }
  std::string cardHashNow() const;

  // A folder on the output disk, made and owned by the account.
  std::string outputFolder(const std::string& name);

  void startProgram();
  pid_t programPid() const { return program_; }
  // Ends the program (SIGTERM, then SIGKILL) if it still runs.
  void endProgram();
  // Waits for the program to end; false when it still runs.
  bool programEnded(std::chrono::milliseconds limit);
  // The program's own output (its log of what went wrong, if anything).
  std::string programOutput() const;

  const ThrowawayAccount& account() const { return *account_; }
  VirtualDesktop& desktop() { return *desktop_; }

 private:
  std::string run(const std::string& program, const std::vector<std::string>& arguments);
  std::string attach(const std::string& image, const std::vector<std::string>& options);
  // A copy of `image` in the session's folder, named after the volume.
  std::string copyOf(const std::string& image, const std::string& volumeName);
  void copyCard(const std::string& image, const std::string& volumeName);
  // Serves `image` as a slow disk; its loop device, or empty (and why in `whyNot`).
  std::string attachHeld(const std::string& image, std::pair<uint64_t, uint64_t> held,
                         std::string& whyNot);
  // Hands the card's loop device to the account and mounts its volume.
  std::string mountCard(const std::string& loop, const std::string& volumeName);
  // Mounts the ext4 volume on `loop` at a new folder `mountPoint`.
  void mountExt4(const std::string& loop, const std::string& mountPoint, unsigned long flags);

  std::unique_ptr<CleanupGuard> guard_;
  // Go after the guard has undone the mounts over them.
  std::vector<std::unique_ptr<FailingDisk>> heldDisks_;
  std::string work_;
  std::unique_ptr<ThrowawayAccount> account_;
  std::unique_ptr<VirtualDesktop> desktop_;
  std::string cardCopy_, cardHash_;
  std::string outputDisk_;
  pid_t program_ = -1;
};

}  // namespace endtoend
