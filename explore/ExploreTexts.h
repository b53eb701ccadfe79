// The explore window's own messages for its scan and preview, localisable
// as the program's other texts are ("ExploreTexts." and the function's
// name). "%1" and "%2" in a text stand for the arguments.
#pragma once

#include <cstdint>
#include <string>

namespace ExploreTexts {

// The scan's progress window: "Scanning HOLIDAY (/dev/sdb1)".
std::string kCaption_ScanTitle(const std::string& device);

// Endings of a scan that did not complete; each ends with KeptFiles.
std::string kText_ScanStopped();
std::string kText_ScanEndedEarly(const std::string& why);
std::string kText_KeptFiles(uint64_t count);
// The reasons given to kText_ScanEndedEarly.
// The note after "Completed" of a scan that met blocks it could not read:
// how many, and their bytes ("64.0 KB").
std::string kText_BadBlocksUnread(uint64_t count, const std::string& bytes);
std::string kText_DeviceUnreadable(const std::string& reason);
std::string kText_DeviceRemoved();
std::string kText_ScannerRefused(const std::string& message);
std::string kText_ToolEndedUnfinished();
// The block map failed; asks whether to scan the entire device instead.
std::string kText_FreeSpaceUnreadable(const std::string& reason);
std::string kText_OfferEntireDevice();
// A line for the scanner that a terminal would not carry (a path with
// control characters, or too long).
std::string kText_LineNotSendable(const std::string& what);
std::string kText_DeviceChanged(const std::string& device);

// Opening the window.
std::string kText_DeviceNotListed(const std::string& device);
std::string kText_DeviceSizeUnknown(const std::string& device);

// The question before the window closes with results at stake.
std::string kText_CloseDuringScan();
std::string kText_CloseWithUnsavedResults();
std::string kCaption_DontSave();

// Saving the results to an archive.
std::string kText_NotSaved(const std::string& archive, const std::string& reason);
std::string kText_NotSavedFileKept(const std::string& archive, const std::string& reason);
std::string kText_SaveStopped(const std::string& archive, const std::string& written,
                              const std::string& total);

// Importing an archive.
std::string kText_ArchiveNotOpened(const std::string& archive, const std::string& reason);
std::string kText_NotARegularFile();
std::string kText_NotAnArchive(const std::string& archive);
std::string kText_ArchiveOtherDevice(const std::string& archive, const std::string& archived,
                                     const std::string& device);
// An archived device by its size: "of 15.6 MB".
std::string kText_DeviceOfSize(const std::string& size);
std::string kText_ArchiveWithoutDevice(const std::string& archive, const std::string& device);
std::string kText_ArchiveDeviceUnchecked(const std::string& archive, const std::string& archived,
                                         const std::string& device);
std::string kText_ImportSummary(const std::string& read, const std::string& archive,
                                const std::string& filtered, const std::string& duplicates);
std::string kText_ImportStopped();
std::string kText_ArchiveCut();
std::string kText_ArchiveDamaged();

// The preview.
// The name the previewer shows a found file by: its row's label and its type.
std::string kCaption_PreviewName(const std::string& label, const std::string& type);
std::string kText_PreviewFailed(const std::string& why);
std::string kText_PreviewOtherDevice(const std::string& source, const std::string& device);
std::string kText_PreviewNotFound();
// Why a file was not previewed when the scanner met blocks it could not read.
std::string kText_PreviewUnreadable();

}  // namespace ExploreTexts
