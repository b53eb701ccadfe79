/*
 * Reads the tools' output lines: ClassifyToolLine sorts a line by the markers it holds, then the
 * Read functions take comma-separated fields or, for the free-range line, fixed-width columns of
 * 20-character numbers. Numbers are read leniently: leading blanks are skipped, reading stops at
 * the first non-digit, and overflow saturates at the largest uint64_t rather than wrapping. The
 * block map's 512-byte units become bytes with the same saturation.
 */
#include "toolruns/ToolLines.h"

#include "base/ByteCountMark.h"
#include "base/Text.h"
#include "shared/StringHelpers.h"
#include "privileged/AuthenticatedShell.h"

#include <limits>

namespace toolruns {

namespace {

constexpr uint64_t kUnit = 512;           // the free-range line counts 512-byte units
// "VDB,Blankspace" is 14 characters, so the range count starts at index 14 and the first record at
// 14 + 20 = 34.
constexpr size_t kFreeRangeCountAt = 14;  // 0-based: after "VDB,Blankspace"
constexpr size_t kNumberWidth = 20;
// A record is a start then a length, each 20 characters wide, 40 in all.
constexpr size_t kRecordWidth = 2 * kNumberWidth;

bool has(std::string_view line, std::string_view marker) {
  return gAuthenticatedShell::CheckLine(line, marker);
}

// Blanks, then digits; saturates instead of wrapping.
uint64_t leadingNumber(std::string_view text) {
  // Empty or all-blank text reads as 0, as does text whose first non-blank character is not a
  // digit.
  size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return 0;
  uint64_t value = 0;
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    const uint64_t digit = static_cast<uint64_t>(text[at] - '0');
    // The overflow test comes before the multiply, so the result is kMax rather than a wrapped
    // value.
    if (value > (kMax - digit) / 10) return kMax;
    value = value * 10 + digit;
  }
  return value;
}

// Blanks, then a minus sign.
bool negativeNumber(std::string_view text) {
  const size_t at = text.find_first_not_of(' ');
  return at != std::string_view::npos && text[at] == '-';
}

uint64_t unitsToBytes(uint64_t units) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  // Any count above kMax / 512 would overflow when scaled, so it gives kMax.
  return units > kMax / kUnit ? kMax : units * kUnit;
}

std::string field(std::string_view line, int n) { return tovrin::NthField(line, ",", n); }

// The rest of the line after its `count`th comma; empty when it has fewer.
std::string_view afterComma(std::string_view line, int count) {
  // afterComma("a,b,c", 2) returns "c"; a count of 0 returns the whole line.
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    const size_t comma = line.find(',', at);
    if (comma == std::string_view::npos) return {};
    at = comma + 1;
  }
  return line.substr(at);
}

ToolLineKind scannerResultKind(std::string_view line) {
  const std::string word2 = field(line, 2), word3 = field(line, 3);
  // Field 2 of a result line is a number or "BadBlock": an error report is
  // never read as a result, whatever its message says.
  if (tovrin::eqNoCase(word2, "Error")) return ToolLineKind::ScannerError;
  if (tovrin::eqNoCase(word3, "FilesCreated")) return ToolLineKind::Progress;
  if (tovrin::eqNoCase(word2, "BadBlock")) return ToolLineKind::BadBlocks;
  if (tovrin::eqNoCase(word3, "filefound")) return ToolLineKind::FoundFile;
  if (tovrin::eqNoCase(word3, "DiskFull")) return ToolLineKind::DiskFull;
  if (tovrin::eqNoCase(word3, "DeviceGone")) return ToolLineKind::DeviceGone;
  if (tovrin::eqNoCase(word3, "CutFile")) return ToolLineKind::CutFile;
  if (tovrin::eqNoCase(word3, "PartialFile")) return ToolLineKind::PartialFile;
  if (tovrin::eqNoCase(word3, "LeftOut")) return ToolLineKind::LeftOut;
  if (tovrin::eqNoCase(word3, "Finished")) return ToolLineKind::Finished;
  if (tovrin::eqNoCase(word3, "Continue?")) return ToolLineKind::Question;
  return ToolLineKind::Other;
}

ToolLineKind mapToolKind(std::string_view line) {
  const std::string word2 = field(line, 2);
  if (tovrin::eqNoCase(word2, "ERROR")) return ToolLineKind::MapError;
  if (tovrin::eqNoCase(word2, "COMPLETED")) return ToolLineKind::MapCompleted;
  if (tovrin::eqNoCase(word2, "DeviceGone")) return ToolLineKind::DeviceGone;
  return ToolLineKind::Other;
}

bool isAllDone(std::string_view line) {
  constexpr std::string_view kAllDone = "ALLDONE";
  // ALLDONE also counts when it ends the line, as the last seven characters, besides wherever
  // CheckLine accepts it.
  return has(line, kAllDone) ||
         (line.size() >= kAllDone.size() && line.substr(line.size() - kAllDone.size()) == kAllDone);
}

}  // namespace

ToolLineKind ClassifyToolLine(std::string_view line) {
  // Both prompts also hold "Dastrel,", so they are tested before that marker hands the line to the
  // result classifier.
  if (has(line, "Dastrel,prompt:")) return ToolLineKind::OptionPrompt;
  if (has(line, "Dastrel,SourceFile,prompt:")) return ToolLineKind::SourcePrompt;
  if (isAllDone(line)) return ToolLineKind::ShellAllDone;
  if (has(line, "Dastrel,")) return scannerResultKind(line);
  if (has(line, "FATALDISKERROR:")) return ToolLineKind::FatalDiskError;
  if (has(line, "VDB,embedded_start,")) return ToolLineKind::EmbeddedStart;
  if (has(line, "VDB,blockSize,")) return ToolLineKind::BlockSize;
  if (has(line, "VDB,totalBlocks,")) return ToolLineKind::TotalBlocks;
  if (has(line, "VDB,Blankspace")) return ToolLineKind::FreeRanges;
  if (has(line, "COMPLETED,Setup")) return ToolLineKind::SetupCompleted;
  if (has(line, "Quorrel,")) return mapToolKind(line);
  return ToolLineKind::Other;
}

std::string_view ToolLineKindName(ToolLineKind kind) {
  switch (kind) {
    case ToolLineKind::Other:
      return "Other";
    case ToolLineKind::OptionPrompt:
      return "OptionPrompt";
    case ToolLineKind::SourcePrompt:
      return "SourcePrompt";
    case ToolLineKind::ShellAllDone:
      return "ShellAllDone";
    case ToolLineKind::SetupCompleted:
      return "SetupCompleted";
    case ToolLineKind::ScannerError:
      return "ScannerError";
    case ToolLineKind::Progress:
      return "Progress";
    case ToolLineKind::BadBlocks:
      return "BadBlocks";
    case ToolLineKind::FoundFile:
      return "FoundFile";
    case ToolLineKind::DiskFull:
      return "DiskFull";
    case ToolLineKind::DeviceGone:
      return "DeviceGone";
    case ToolLineKind::Finished:
      return "Finished";
    case ToolLineKind::CutFile:
      return "CutFile";
    case ToolLineKind::PartialFile:
      return "PartialFile";
    case ToolLineKind::LeftOut:
      return "LeftOut";
    case ToolLineKind::Question:
      return "Question";
    case ToolLineKind::FatalDiskError:
      return "FatalDiskError";
    case ToolLineKind::EmbeddedStart:
      return "EmbeddedStart";
    case ToolLineKind::BlockSize:
      return "BlockSize";
    case ToolLineKind::TotalBlocks:
      return "TotalBlocks";
    case ToolLineKind::FreeRanges:
      return "FreeRanges";
    case ToolLineKind::MapError:
      return "MapError";
    case ToolLineKind::MapCompleted:
      return "MapCompleted";
  }
  // Reached only for a value outside the listed enumerators, such as an integer cast to
  // ToolLineKind.
  return "?";
}

uint64_t ReadNumberField(std::string_view line, int n) { return leadingNumber(field(line, n)); }

uint64_t ReadProgressBytes(std::string_view line) { return ReadNumberField(line, 2); }

uint64_t ReadBadBlockCount(std::string_view line) { return ReadNumberField(line, 3); }

FoundFile ReadFoundFile(std::string_view line) {
  FoundFile found;
  found.start = ReadNumberField(line, 2);
  found.length = ReadNumberField(line, 4);
  found.extension = field(line, 5);
  found.type = field(line, 6);
  const uint64_t sourceBytes = ReadNumberField(line, 8);
  const std::string_view rest = afterComma(line, 9);
  // The source is cut by its byte count from field 8, so a path holding commas survives: with a
  // count of 10 and a rest of "/a,b/c.jpg" the whole path is kept, and a count past the rest keeps
  // the rest.
  found.source = std::string(rest.substr(0, sourceBytes < rest.size() ? sourceBytes : rest.size()));
  return found;
}

OutputFileNote ReadOutputFileNote(std::string_view line, ToolLineKind kind) {
  OutputFileNote note;
  // A partial-file line holds an extra unreadable-byte field at 4, which moves the size to field 5
  // and the path to after the fifth comma; other notes keep the size at 4.
  if (kind == ToolLineKind::PartialFile) {
    note.unreadable = ReadNumberField(line, 4);
    note.bytes = ReadNumberField(line, 5);
    note.path = std::string(afterComma(line, 5));
  } else {
    note.bytes = ReadNumberField(line, 4);
    note.path = std::string(afterComma(line, 4));
  }
  return note;
}

std::string ReadErrorText(std::string_view line) {
  constexpr std::string_view kFatal = "FATALDISKERROR:";
  // A fatal line's text is what follows the "FATALDISKERROR:" marker; any other line gives
  // everything after its second comma.
  const std::string_view text =
      has(line, kFatal) ? line.substr(line.find(kFatal) + kFatal.size()) : afterComma(line, 2);
  // Each byte count WriteByteCounts finds in the text is rewritten through Str_FormatByteCount.
  return tovrin::WriteByteCounts(text, [](uint64_t bytes) {
    return gVarnholtGlobals1::Str_FormatByteCount(static_cast<double>(bytes));
  });
}

// Field 3 holds the block size in bytes: 4096 gives a ratio of 8, and any size under 512 gives 0,
// which ScannerWork takes as no range to send.
uint64_t ReadBlockRatio(std::string_view line) { return ReadNumberField(line, 3) / kUnit; }

uint64_t ReadFreeRangeCount(std::string_view line) {
  if (line.size() <= kFreeRangeCountAt) return 0;
  // Only the 20-character count column is read, so the records after it cannot run into the
  // number.
  return leadingNumber(line.substr(kFreeRangeCountAt, kNumberWidth));
}

FreeRange ReadFreeRange(std::string_view line, uint64_t k) {
  const uint64_t firstRecord = kFreeRangeCountAt + kNumberWidth;
  if (line.size() <= firstRecord) return {};
  // Rounding up counts a last record cut short: a line of 34 + 50 characters holds 2 records, the
  // second only 10 characters long, so its start is read from those 10 and its missing length
  // reads 0.
  const uint64_t recordsPresent =
      (line.size() - firstRecord + kRecordWidth - 1) / kRecordWidth;  // the last maybe cut short
  if (k >= recordsPresent) return {};
  const size_t at = firstRecord + k * kRecordWidth;
  const std::string_view record = line.substr(at, kRecordWidth);
  const std::string_view lengthText =
      record.size() > kNumberWidth ? record.substr(kNumberWidth) : std::string_view();
  const std::string_view startText = record.substr(0, kNumberWidth);
  return {unitsToBytes(leadingNumber(startText)), unitsToBytes(leadingNumber(lengthText)),
          negativeNumber(startText)};
}

// SourceLine("/dev/sdb") gives "-d /dev/sdb//".
std::string SourceLine(std::string_view rawPath) { return "-d " + std::string(rawPath) + "//"; }

std::string RangeListArgument(const std::vector<FreeRange>& ranges) {
  std::string text;
  for (const FreeRange& range : ranges) {
    if (!text.empty()) text += ',';
    // Two ranges give "0:4096,8192:512", start and length in bytes, joined by commas.
    text += std::to_string(range.start) + ':' + std::to_string(range.length);
  }
  return text;
}

}  // namespace toolruns
