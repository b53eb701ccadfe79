// The messages of the explore window's salvage, localisable as the
// program's other texts are ("ExploreSalvageTexts." and the function's
// name). "%1", "%2" ... in a text stand for the arguments in order.
#pragma once

#include <cstdint>
#include <string>

namespace ExploreSalvageTexts {

std::string kText_WindowBusy();
std::string kText_OutputDriveUnknown();
std::string kText_OutputPathRefused(const std::string& path);
std::string kText_SourceRefused(const std::string& source);
std::string kText_NotEnoughSpace(const std::string& needed, const std::string& available);
std::string kText_FolderNotCreated(const std::string& path, const std::string& reason);
std::string kText_Stopped();
std::string kText_ToolEndedEarly();
// The copy tool did not run; `why` follows a colon.
std::string kText_ToolNotRun(const std::string& why);
std::string kText_DeviceRemoved();
std::string kText_DeviceGone();
std::string kText_AnswerNotSent();
std::string kText_RenamerNotStarted();

// The summary of a salvage: how many were copied (into `folder`, where one is
// named), then one line per failed file.
std::string kText_CopiedOf(int64_t copied, int64_t chosen, const std::string& folder);
std::string kText_FailedHeading();
std::string kText_FailedFile(const std::string& outputName, const std::string& type, uint64_t start,
                             const std::string& reason);
std::string kText_MoreFailed(int64_t more);
// A failed file that is kept, under its cut name, with the bytes written.
std::string kText_KeptCut(uint64_t written, uint64_t length);

// Why one file failed.
std::string kText_SourceNotOpened(const std::string& source);
std::string kText_SourceNotPrepared(const std::string& source);
std::string kText_OutputNotCreated();
std::string kText_ReadFailed(uint64_t offset);
std::string kText_WriteFailed();
std::string kText_OutputDiskFull();
std::string kText_NotCopied();
std::string kText_CutShort();
std::string kText_RangeNotTaken();
std::string kText_NothingRead();

}  // namespace ExploreSalvageTexts
