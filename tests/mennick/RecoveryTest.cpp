// Recovery from built images: every core format alone, then random filler
// and a FAT volume holding samples of every format (half of them deleted).
// Each file must be found with its exact start, length and format, written
// byte-exact in write mode, and nothing else may be found.
#include "MennickProcess.h"
#include "ScanRun.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace mennick_test;

namespace {

std::vector<FoundLine> scan(const std::string& image, const std::string& mask = "11111") {
    return RunScanner("-v -o 0 -x " + mask + " -e disk", image).found;
}

}  // namespace

class EveryFormat : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryFormat, IsFoundAloneWithItsExactStartAndLength) {
    const std::string format = GetParam();
    std::string sample = ReadFile(SamplePath(format));
    ASSERT_FALSE(sample.empty());
    // random bytes on both sides; the tail starts right after the file
    std::string image = RandomBytes(65536, 3) + sample + RandomBytes(65536, 4);
    std::string path = MakeTempFolder() + "/one.img";
    WriteFile(path, image);
    auto found = scan(path);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].start, 65536u);
    EXPECT_EQ(found[0].length, sample.size());
    EXPECT_EQ(found[0].format, format);
}

INSTANTIATE_TEST_SUITE_P(Mennick, EveryFormat,
                         ::testing::Values("JPEG", "PNG", "GIF", "BMP", "TIFF", "PDF", "ZIP", "DOCX", "XLSX",
                                           "PPTX", "ODT", "DOC", "XLS", "PPT", "MP3", "WAV", "AVI", "MP4",
                                           "MOV", "M4A", "M4V", "3GP"),
                         [](const auto& info) { return "F" + info.param; });

class BuiltImage : public ::testing::TestWithParam<std::string> {
protected:
    std::string image() const { return Samples().images + "/" + GetParam(); }
};

TEST_P(BuiltImage, EveryFileIsFoundExactlyAndNothingElse) {
    std::set<Find> expected;
    for (const Placed& p : PlacedFiles(image())) expected.insert({p.start, p.length, p.format});
    ASSERT_EQ(expected.size(), 22u);
    EXPECT_EQ(AsFinds(scan(image())), expected);
}

TEST_P(BuiltImage, WriteModeWritesEveryFileByteExact) {
    std::string out = MakeTempFolder();
    RunScanner("-1 -o 0 -x 11111 -e disk -p " + out + "///", image());

    std::multiset<std::string> written, expected;
    for (const Placed& p : PlacedFiles(image())) expected.insert(p.format + ":" + ReadFile(Samples().samples + "/" + p.sample));
    for (const std::string& format : FilesIn(out))
        for (const std::string& name : FilesIn(out + "/" + format)) {
            EXPECT_EQ(name.rfind("File", 0), 0u) << name;
            written.insert(format + ":" + ReadFile(out + "/" + format + "/" + name));
        }
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected) << WrittenDifference(written, expected);
}

TEST_P(BuiltImage, ACategoryMaskKeepsOnlyItsFormats) {
    std::set<Find> expected;
    for (const Placed& p : PlacedFiles(image()))
        if (p.format == "MP3" || p.format == "WAV" || p.format == "M4A") expected.insert({p.start, p.length, p.format});
    EXPECT_EQ(AsFinds(scan(image(), "01000")), expected);
}

INSTANTIATE_TEST_SUITE_P(Mennick, BuiltImage, ::testing::Values("raw.img", "fat.img"),
                         [](const auto& info) { return info.param.substr(0, 3); });
