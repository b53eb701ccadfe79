/*
 * Provides the mennick2 fixture, built with two variants of each format, and reads its manifest
 * into (file, format) pairs, one pair per two whitespace-separated words.
 */
#include "CatalogueSamples.h"

#include <fstream>

namespace mennick_test {

const Fixture& AllSamples() { return SamplesOf("mennick2", "--variants 2"); }

std::vector<std::pair<std::string, std::string>> SampleList() {
    std::ifstream manifest(AllSamples().samples + "/manifest.tsv");
    std::vector<std::pair<std::string, std::string>> rows;
    for (std::string file, format; manifest >> file >> format;) rows.emplace_back(file, format);
    return rows;
}

}  // namespace mennick_test
