// Random bytes (as an encrypted or compressed area reads) with the heads of
// formats whose headers declare their length: an uncompressed and a
// compressed Flash movie declaring 3.9 GB, and bare movie boxes with
// plausible sizes. No find is longer than what its walk checked: none comes
// near the declared sizes, in a scan or written.
#include "ByteFields.h"
#include "ScanRun.h"

#include <gtest/gtest.h>

using namespace mennick_test;

namespace {

constexpr uint64_t kMiB = 1 << 20;
constexpr uint64_t kMostBytes = 4 * kMiB;

}  // namespace

TEST(MennickNoGiants, HeadsInRandomDataGiveNoFindLongerThanAFewMiB) {
  std::string image = RandomBytes(32 * kMiB, 90);
  const std::string flashHead = std::string(1, '\x0A') + le32(3900000000u);  // version, length
  struct Head {
    uint64_t at;
    std::string bytes;
  } heads[] = {
      {1 * kMiB, "FWS" + flashHead},
      {3 * kMiB, "CWS" + flashHead},
      {5 * kMiB, be32(2460000000u) + "moov"},
      {7 * kMiB, be32(40) + "ftypqt  " + std::string(28, '\0') + be32(2460000000u) + "moov"},
      {30 * kMiB, be32(12 * kMiB) + "moov"},  // runs off the end of the source
      {31 * kMiB, "FWS" + flashHead},
  };
  for (const Head& head : heads) image.replace(head.at, head.bytes.size(), head.bytes);
  const std::string path = MakeTempFolder() + "/random.img";
  WriteFile(path, image);

  for (const FoundLine& found : RunScanner("-v -o 0 -x 11111 -e disk", path).found)
    EXPECT_LE(found.length, kMostBytes) << found.format << " at " << found.start;
  const std::string out = MakeTempFolder();
  RunScanner("-1 -o 0 -x 11111 -e disk -p " + out + "//", path);
  uint64_t total = 0;
  for (const std::string& file : WrittenFiles(out)) {
    const size_t bytes = file.size() - file.find(':') - 1;
    EXPECT_LE(bytes, kMostBytes) << file.substr(0, file.find(':'));
    total += bytes;
  }
  EXPECT_LE(total, image.size()) << "the output never exceeds the bytes scanned";
}
