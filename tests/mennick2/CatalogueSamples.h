// The samples of every format of the catalogue (tests/fixtures/mennick2),
// two of each.
#pragma once

#include "MennickProcess.h"

#include <string>
#include <utility>
#include <vector>

namespace mennick_test {

const Fixture& AllSamples();
// file name and format of every sample, from the manifest
std::vector<std::pair<std::string, std::string>> SampleList();

}  // namespace mennick_test
