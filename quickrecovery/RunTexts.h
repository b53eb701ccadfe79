// The quick-recovery window's own messages, localisable as the program's
// other texts are ("QuickRecoveryTexts." and the function's name). "%1" and
// "%2" in a text stand for the arguments.
#pragma once

#include <cstdint>
#include <string>

namespace QuickRecoveryTexts {

std::string kText_DeviceNotInList(const std::string& device);
std::string kText_OutputDriveUnknown();
std::string kText_SubFolderNotCreated(const std::string& path, const std::string& reason);
std::string kText_OptionLineRefused();
std::string kText_AnswerNotSent();
std::string kText_RunStopped();
std::string kText_ScannerError(const std::string& message);
std::string kText_ToolEndedUnfinished();
// The scanner did not run; `why` follows a colon.
std::string kText_ScannerNotRun(const std::string& why);
std::string kText_FreeSpaceUnreadable(const std::string& reason);
std::string kText_DeviceReadFailed(const std::string& reason);
std::string kText_DeviceRemoved();
// How far a run got before the output disk filled up: `searched` of `total`
// (byte counts as the user reads them) and the share in percent, of the
// whole device (Salvage) or of its free space (Recover).
std::string kText_SearchedOfDevice(const std::string& searched, const std::string& total,
                                   int64_t percent);
std::string kText_SearchedOfFreeSpace(const std::string& searched, const std::string& total,
                                      int64_t percent);
std::string kText_FilesSaved(int64_t count, const std::string& folder);
std::string kText_NoFileSaved();
std::string kText_BadBlocks(int64_t count);
std::string kText_NothingFound();
// The `count` files of a run that are cut short, and those left out; `names`
// lists them (toolruns::NameList). Partial files: toolruns::PartialFilesNote.
std::string kText_CutFiles(int64_t count, const std::string& names);
// Those cut short at sectors that could not be read, where nothing past
// them could be placed (their rest may lie on readable sectors).
std::string kText_CutAtUnreadable(int64_t count, const std::string& names);
std::string kText_LeftOutFiles(int64_t count, const std::string& names);
std::string kCaption_OpenFolder();

}  // namespace QuickRecoveryTexts
