/*
 * Builds the sample files for the learner's tests. RandomBytes draws bytes from an mt19937 seeded
 * with the given value, so one seed always gives the same bytes. SampleOfFormat wraps such a body
 * in the fixed header, the DATA marker and the trailer. Its two random fields use seeds derived
 * from the body's seed, so they vary with it. WriteSamples writes count files, giving each a
 * different seed.
 */
#include "HalvickSamples.h"

#include <fstream>
#include <random>

namespace halvick_test {

Bytes RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

Bytes SampleOfFormat(size_t bodyLength, uint32_t seed) {
  Bytes file = {'T', 'V', 'R', 'N', 1, 0};
  Bytes field = RandomBytes(2, seed ^ 0x5a5a);
  file.insert(file.end(), field.begin(), field.end());
  for (char c : std::string("DATA")) file.push_back(static_cast<uint8_t>(c));
  Bytes body = RandomBytes(bodyLength, seed);
  file.insert(file.end(), body.begin(), body.end());
  for (char c : std::string("ENDMARK!")) file.push_back(static_cast<uint8_t>(c));
  Bytes check = RandomBytes(2, seed ^ 0xa5a5);
  file.insert(file.end(), check.begin(), check.end());
  return file;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> WriteSamples(const std::filesystem::path& folder, int count,
                                      size_t minBody) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    auto path = folder / ("sample" + std::to_string(i) + ".tvr");
    // Body lengths grow by 37 per file: with the default 2000, ten samples run from 2000 to 2333.
    WriteFile(path, SampleOfFormat(minBody + 37 * static_cast<size_t>(i), 1000 + i));
    paths.push_back(path.string());
  }
  return paths;
}

}  // namespace halvick_test
