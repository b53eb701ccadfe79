// The option lines the quick-recovery window answers the scanner's prompts
// with (the checks before they are written to a terminal: toolruns/ToolCommands.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolruns/ToolLines.h"

namespace quickrecovery {

struct OptionLineParts {
  std::string sizeText;    // the device's size in bytes, as its drive record says
  std::string blockSize;   // the block size for "-b"
  std::string filter;      // the five-character category mask for "-x"
  std::string media;       // the medium word for "-e" ("disk", "disk " or "CD ")
  std::string toolFolder;  // the folder of the tools, ending "/"
  std::string outputPath;  // the output folder, ending "/"
};

// The one line of a Salvage run: the whole device from `offset`.
std::string SalvageOptionLine(const OptionLineParts& parts, const std::string& offset);
// The line of a block of free ranges, scanned in turn in one run of the scanner.
std::string RangeOptionLine(const OptionLineParts& parts,
                            const std::vector<toolruns::FreeRange>& ranges);

// A folder path as "-p" takes it: ending with one "/" (the line adds "//").
std::string OutputPathArgument(const std::string& folderPath);

}  // namespace quickrecovery
