// The format catalogue's own messages (the custom-format file and the
// learner), localisable as the program's other texts are ("FormatTexts." and
// the function's name). "%1", "%2" in a text stand for the arguments in order.
#pragma once

#include <cstddef>
#include <string>

namespace FormatTexts {

// The custom-format file could not be read; it is kept as it is.
std::string kText_CustomFormatsUnreadable(const std::string& path, const std::string& problem);
// The custom formats were not written; the file keeps what it held.
std::string kText_CustomFormatsNotSaved(const std::string& reason);
// The reasons given to kText_CustomFormatsNotSaved and kText_CustomFormatsUnreadable.
std::string kText_NoDataFolder();
// `limit`: the largest size the file may have, as a size text.
std::string kText_FileTooLarge(const std::string& limit);
std::string kText_FileDoesNotDecode();
// Why the custom formats cannot be written: more formats than the scanner
// takes (`most` of them), a file larger than it reads (`limit`, a size
// text), or the cipher failed.
std::string kText_TooManyCustomFormats(size_t most);
std::string kText_CustomFormatsTooLarge(const std::string& limit);
std::string kText_CustomFormatsNotEncrypted();
std::string kText_ListsNotRead(const std::string& path);
std::string kText_FileChangedSinceRead(const std::string& path);

std::string kText_LearnerNotStarted();

// The scanner's list of formats could not be read, and why (the reasons below).
std::string kText_FormatListNotRead(const std::string& why);
std::string kText_ScannerEndedBeforeListing(const std::string& status);
std::string kText_ScannerListedTooSlowly(int seconds);
std::string kText_AdminShellEndedBeforeScanner();
std::string kText_AdminShellEnded();

// What the learner made of the examples.
// `limit`: the size its files end at, as a size text.
std::string kText_LearnedSizeLimit(const std::string& limit);
std::string kText_NoCommonPattern();
std::string kText_OnlyEndIdentifiers();
std::string kText_TooManyIdentifiers();
std::string kText_UnusableStartIdentifier();
std::string kText_UnusableEndIdentifier();
std::string kText_LearnFailureWhy(const std::string& why);
// An example left out for its size; `limit` as a size text.
std::string kText_ExampleTooLarge(const std::string& path, const std::string& limit);
std::string kText_ExamplesUsed(int used, int given);
std::string kText_ExamplesUsedUnknown();
std::string kText_MoreExamplesLeftOut(size_t count);

}  // namespace FormatTexts
