// Built images holding two samples of every format, in random filler and in
// a FAT volume (half of them deleted): every file found with its exact start,
// length and format, written byte-exact, nothing else found; a category
// mask keeps only its formats; files at odd offsets are recovered by the
// byte-by-byte scan, and random data gives no find. Files inside files
// (previews in raw files, pictures in documents) must not show up as finds
// of their own: every comparison is of whole sets.
#include "Catalog.h"
#include "Samples.h"
#include "ScanRun.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace mennick_test;

class BuiltImage : public ::testing::TestWithParam<std::string> {
 protected:
  std::string image() const { return Samples().images + "/" + GetParam(); }
};

TEST_P(BuiltImage, EveryFileOfEveryFormatIsFoundExactlyAndWrittenByteExact) {
  std::set<Find> expected;
  std::multiset<std::string> expectedFiles;
  for (const Placed& p : PlacedFiles(image())) {
    expected.insert({p.start, p.length, p.format});
    expectedFiles.insert(p.format + ":" + SampleBytes(p.sample));
  }
  ASSERT_EQ(expected.size(), SampleList().size());
  std::set<Find> found = AsFinds(RunScanner("-v -o 0 -x 11111 -e disk", image()).found);
  EXPECT_TRUE(found == expected) << Difference(found, expected);

  std::string out = MakeTempFolder();
  RunScanner("-1 -o 0 -x 11111 -e disk -p " + out + "///", image());
  const std::multiset<std::string> written = WrittenFiles(out);
  EXPECT_TRUE(written == expectedFiles) << WrittenDifference(written, expectedFiles);
  for (const std::string& format : FilesIn(out))
    for (const std::string& name : FilesIn(out + "/" + format))
      EXPECT_EQ(name.rfind("File", 0), 0u) << name;
}

TEST_P(BuiltImage, ACategoryMaskKeepsOnlyItsFormats) {
  std::map<std::string, int> categoryOf;
  for (const CatalogueFormat& format : CatalogueFormats())
    categoryOf[format.name] = format.category;
  std::set<Find> expected;
  for (const Placed& p : PlacedFiles(image()))
    if (categoryOf[p.format] == mennick::kPod) expected.insert({p.start, p.length, p.format});
  ASSERT_FALSE(expected.empty());
  std::set<Find> found = AsFinds(RunScanner("-v -o 0 -x 01000 -e disk", image()).found);
  EXPECT_TRUE(found == expected) << Difference(found, expected);
}

INSTANTIATE_TEST_SUITE_P(Mennick, BuiltImage, ::testing::Values("raw.img", "fat.img"),
                         [](const auto& info) { return info.param.substr(0, 3); });

TEST(MennickByteByByte, FindsAndWritesFilesAtOddOffsets) {
  std::mt19937 rng(5);
  std::string image = RandomBytes(1000001, 21);
  std::set<Find> expected;
  std::multiset<std::string> expectedFiles;
  uint32_t seed = 100;
  for (const auto& [file, format] : SampleList()) {
    const std::string sample = SampleBytes(file);
    expected.insert({image.size(), sample.size(), format});
    expectedFiles.insert(format + ":" + sample);
    // a byte that is neither text nor a line end first: a text file's last
    // line, or a "\r" line end, would rightly run on into one that is
    image += sample + '\x01' + RandomBytes(rng() % 3000, ++seed);
  }
  const std::string path = MakeTempFolder() + "/odd.img";
  WriteFile(path, image);
  std::set<Find> found = AsFinds(RunScanner("-v -o 0 -x 111111 -e disk", path).found);
  EXPECT_TRUE(found == expected) << Difference(found, expected);

  std::string out = MakeTempFolder();
  RunScanner("-1 -o 0 -x 111111 -e disk -p " + out + "//", path);
  const std::multiset<std::string> written = WrittenFiles(out);
  EXPECT_TRUE(written == expectedFiles) << WrittenDifference(written, expectedFiles);
}

TEST(MennickByteByByte, FindsNothingInRandomData) {
  const std::string path = MakeTempFolder() + "/random.img";
  WriteFile(path, RandomBytes(48 * 1024 * 1024 + 17, 77));
  auto found = RunScanner("-v -o 0 -x 111111 -e disk", path).found;
  EXPECT_TRUE(found.empty()) << found.size() << " false finds, the first " << found[0].format;
}
