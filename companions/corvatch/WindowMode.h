// Corvatch as the desktop application that the recovery program launches
// with "--handover FOLDER" (its private temporary folder). One instance per
// folder: a second launch only tells the first to read "path.txt" again and
// ends. Prelaunched (no "path.txt" yet) it shows no window until it is handed
// a folder; it ends when its window is closed, when the program that started
// it is gone (QuitWhenProgramGoes.h), or on SIGINT/SIGTERM/SIGHUP, each time
// after the file in hand.
#pragma once

#include <filesystem>

class QObject;

namespace corvatch {

class RenameWindow;

// The local socket of the instance that serves `handoverFolder`.
std::filesystem::path InstanceSocket(const std::filesystem::path& handoverFolder);

// Reads "path.txt" and starts renaming the folder it names, or shows why it
// cannot; nothing when there is no hand-over yet.
void TakeHandOver(const std::filesystem::path& handoverFolder, RenameWindow& window);

// Tells a running instance to take the hand-over; false when none runs.
bool NotifyRunningInstance(const std::filesystem::path& handoverFolder);
// Listens for later launches; each one makes `window` take the hand-over.
bool ListenForLaunches(const std::filesystem::path& handoverFolder, RenameWindow& window);

int RunWindowMode(int argc, char** argv);

}  // namespace corvatch
