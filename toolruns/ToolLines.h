// Reading the lines of the scanner (Mennick) and the block-map tool
// (Quorrel) as the privileged shell hands them over, trimmed.
//
// A line is of a kind when the kind's marker begins at its first or second
// byte (gAuthenticatedShell::CheckLine). Fields are the pieces between
// commas, counted from 1; field words ignore letter case. A number field is
// read from its start; one that does not begin with a digit reads as 0.
//
// ClassifyToolLine says what a line is; the Read* functions take the fields
// of a line of that kind. Nothing here keeps state, so every window that
// drives the tools (the explore window, the quick-recovery window) reads
// lines the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toolruns {

enum class ToolLineKind {
  Other,           // no kind: ignored
  OptionPrompt,    // "Dastrel,prompt:": answer an option line or "q"
  SourcePrompt,    // "Dastrel,SourceFile,prompt:": answer SourceLine()
  ShellAllDone,    // the shell's closing "ALLDONE"
  SetupCompleted,  // "COMPLETED,Setup", printed by the shell after the block map
  ScannerError,    // "Dastrel,Error,<message>": the scanner refused a line or a run
  Progress,        // "Dastrel,<bytes>,FilesCreated,...": ReadProgressBytes
  BadBlocks,       // "Dastrel,BadBlock,<count>": ReadBadBlockCount
  FoundFile,       // "Dastrel,<start>,filefound,...": ReadFoundFile
  DiskFull,        // "Dastrel,<bytes>,DiskFull": the output disk is full (write mode)
  DeviceGone,      // "Dastrel,<bytes>,DeviceGone" (a fatal error follows) or "Quorrel,DeviceGone":
                   // the source is no longer there
  CutFile,         // "Dastrel,<start>,CutFile,<bytes>,<path>": written cut short (write mode)
  PartialFile,  // "Dastrel,<start>,PartialFile,<unreadable>,<bytes>,<path>": with unreadable blocks
  LeftOut,      // "Dastrel,<start>,LeftOut,<bytes>,<path>": not written, for want of room
  Finished,     // "Dastrel,<bytes>,Finished": the work given is over
  Question,     // "Dastrel,...,Continue?": answer "0"
  FatalDiskError,  // "FATALDISKERROR:<reason>": the device cannot be read further
  EmbeddedStart,   // "VDB,embedded_start,<n>": no effect
  BlockSize,       // "VDB,blockSize,<bytes>": ReadBlockRatio
  TotalBlocks,     // "VDB,totalBlocks,<n>": no effect
  FreeRanges,      // "VDB,Blankspace...": ReadFreeRangeCount, ReadFreeRange
  MapError,        // "Quorrel,ERROR,<reason>": no block map comes
  MapCompleted,    // "Quorrel,COMPLETED": the block-map tool is done
};

ToolLineKind ClassifyToolLine(std::string_view line);
// The kind's name, for logs and test messages ("FoundFile").
std::string_view ToolLineKindName(ToolLineKind kind);

// Field n (from 1) read as a decimal number; 0 when it does not begin with a
// digit. A number too large for 64 bits reads as the largest value.
uint64_t ReadNumberField(std::string_view line, int n);

// Progress: the bytes the scanner has processed since it started (field 2).
uint64_t ReadProgressBytes(std::string_view line);
// Bad blocks: the scanner's count of bad blocks so far (field 3).
uint64_t ReadBadBlockCount(std::string_view line);

// One found file: as the scanner's found-file line reports it, and as it
// goes on to the explore window's store, its result archive and the copy
// tool's command.
struct FoundFile {
  std::string extension;  // without the dot
  std::string type;       // the format's name
  uint64_t start = 0;     // byte offset on the source
  uint64_t length = 0;    // bytes
  std::string source;     // the source the scanner read, as it was given
  bool operator==(const FoundFile&) const = default;
};
// Fields 5, 6, 2, 4; the source is the first (field 8) bytes after the
// ninth comma, fewer when the line ends sooner, commas included.
FoundFile ReadFoundFile(std::string_view line);

// A file the scanner wrote, or left out, as its CutFile, PartialFile or
// LeftOut line names it; the path (in the output folder, "<format>/<name>")
// is the rest of the line, commas included.
struct OutputFileNote {
  uint64_t bytes = 0;       // written (CutFile, PartialFile), or the file's (LeftOut)
  uint64_t unreadable = 0;  // PartialFile: bytes that could not be read, written as zeros
  std::string path;
};
OutputFileNote ReadOutputFileNote(std::string_view line, ToolLineKind kind);

// The text after the marker of an error line ("Dastrel,Error,",
// "Quorrel,ERROR,", "FATALDISKERROR:"), commas included; the byte counts the
// tool marked in it written as the program writes every size.
std::string ReadErrorText(std::string_view line);

// Block size: field 3 divided by 512, as a whole number (4096 gives 8, 0 gives 0).
uint64_t ReadBlockRatio(std::string_view line);

// The free-range line: "VDB,Blankspace", a 20-character count, then 40
// characters per range (start and length in 512-byte units, 20 each). A
// record the line does not hold in full is read from what there is: a start
// from its first 20 characters, a length from its last 20.
struct FreeRange {
  uint64_t start = 0;          // bytes
  uint64_t length = 0;         // bytes
  bool negativeStart = false;  // the record's start is below 0: it names no place to scan
  bool operator==(const FreeRange&) const = default;
};
uint64_t ReadFreeRangeCount(std::string_view line);
// Range k, counted from 0; ranges are read one at a time, as the scan walks
// them, so a count the line does not back costs nothing.
FreeRange ReadFreeRange(std::string_view line, uint64_t k);

// The answer to SourcePrompt: "-d " + path + "//". `rawPath` is the checked
// node of platform::ToolDevicePath, or a found file's recorded source.
std::string SourceLine(std::string_view rawPath);

// The scanner's "-r" argument for free ranges scanned in turn on one option
// line: "START:LENGTH" in bytes, separated by commas.
std::string RangeListArgument(const std::vector<FreeRange>& ranges);

}  // namespace toolruns
