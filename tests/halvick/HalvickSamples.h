// Example files for the learner's tests: files of one made-up format with a
// fixed header and trailer around random bodies of different lengths.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace halvick_test {

using Bytes = std::vector<uint8_t>;

Bytes RandomBytes(size_t count, uint32_t seed);
// "TVRN" 01 00, a random 2-byte field, "DATA", the body, "ENDMARK!" then 2 bytes.
Bytes SampleOfFormat(size_t bodyLength, uint32_t seed);
void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
// Writes count samples "sampleN.tvr" into folder; returns their paths.
std::vector<std::string> WriteSamples(const std::filesystem::path& folder, int count,
                                      size_t minBody = 2000);

}  // namespace halvick_test
