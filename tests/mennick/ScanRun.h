// One run of the real scanner over an image, and what to compare its finds
// and written files with.
#pragma once

#include "MennickProcess.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace mennick_test {

struct RunResult {
  std::vector<FoundLine> found;
  std::vector<std::string> errors;  // "Dastrel,Error,..." lines
};

// Sends `options` (without -a, which is added) and, when the scanner asks
// for it, the source `image`; collects what the run printed up to the next
// prompt.
RunResult RunScanner(const std::string& options, const std::string& image,
                     const std::map<std::string, std::string>& env = {});
// The same for several runs, one option line each, in one scanner process.
RunResult RunScannerLines(const std::vector<std::string>& optionLines, const std::string& image);
// What a run's output lines say: the finds (and a list run's formats, as
// finds of no length), the error lines.
RunResult ResultOf(const std::vector<std::string>& lines);

using Find = std::tuple<uint64_t, uint64_t, std::string>;  // start, length, format
std::set<Find> AsFinds(const std::vector<FoundLine>& found);
// What `found` lacks of `expected` and holds beyond it, for failure messages.
std::string Difference(const std::set<Find>& found, const std::set<Find>& expected);

// Every file below `folder` (one level of format folders), as "FORMAT:bytes".
std::multiset<std::string> WrittenFiles(const std::string& folder);
// The names of those files, as "FORMAT/name".
std::multiset<std::string> WrittenNames(const std::string& folder);

// Writes `image` to a scratch file and recovers from it in write mode, one
// run per free range (start, length) in one scanner process, or one run over
// the whole image when no range is given; expects no error line and gives
// the output folder.
using FreeRanges = std::vector<std::pair<uint64_t, uint64_t>>;
std::string RecoverFromImage(const std::string& image, const FreeRanges& ranges = {});
// The files that recovery wrote (WrittenFiles).
std::multiset<std::string> WrittenFromImage(const std::string& image,
                                            const FreeRanges& ranges = {});

}  // namespace mennick_test
