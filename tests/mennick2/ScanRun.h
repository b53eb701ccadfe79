// One run of the real scanner over an image, and the samples of every
// format of the catalogue (tests/fixtures/mennick2), two of each.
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

// Sends `options` (without -a, which is added) and, unless it is a list run,
// the source `image`; collects what the run printed up to the next prompt.
RunResult RunScanner(const std::string& options, const std::string& image,
                     const std::map<std::string, std::string>& env = {});

using Find = std::tuple<uint64_t, uint64_t, std::string>;  // start, length, format
std::set<Find> AsFinds(const std::vector<FoundLine>& found);
// What `found` lacks of `expected` and holds beyond it, for failure messages.
std::string Difference(const std::set<Find>& found, const std::set<Find>& expected);

const Fixture& AllSamples();
// file name and format of every sample, from the manifest
std::vector<std::pair<std::string, std::string>> SampleList();

// Every file below `folder` (one level of format folders), as "FORMAT:bytes".
std::multiset<std::string> WrittenFiles(const std::string& folder);

}  // namespace mennick_test
