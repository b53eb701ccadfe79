// The whole catalogue: every format found alone with its exact start and
// length, sector by sector and byte by byte at an odd offset; built images
// holding samples of every format (in random filler and in a FAT volume,
// half deleted) recovered exactly and written byte-exact; files at odd
// offsets recovered by the byte-by-byte scan; and no find in random data.
// Files inside files (previews in raw files, pictures in documents) must
// not show up as finds of their own: every comparison is of whole sets.
#include "CatalogueSamples.h"
#include "ScanRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

using namespace mennick_test;

namespace {

const char* const kNewFormats[] = {"CR2",  "NEF", "ARW",  "DNG", "ORF",  "RAF",  "CRW", "PSD",    "HEIC", "WebP",
                                   "FLAC", "OGG", "AIFF", "AAC", "WMA",  "WMV",  "MPG", "MKV",    "WebM", "FLV",
                                   "RTF",  "ODS", "ODP",  "ODG", "SQLite", "GZIP", "7Z", "RAR", "TAR",  "MBOX",
                                   "HTML", "XML", "SH",   "ELF", "EXE",  "DLL"};

std::string sampleBytes(const std::string& file) { return ReadFile(AllSamples().samples + "/" + file); }

std::string writeTemp(const std::string& name, const std::string& bytes) {
    std::string path = MakeTempFolder() + "/" + name;
    WriteFile(path, bytes);
    return path;
}

}  // namespace

class EachFormat : public ::testing::TestWithParam<const char*> {};

TEST_P(EachFormat, IsFoundWithItsExactStartAndLengthInBothScans) {
    const std::string format = GetParam();
    int samples = 0;
    for (const auto& [file, name] : SampleList()) {
        if (name != format) continue;
        ++samples;
        SCOPED_TRACE(file);
        const std::string sample = sampleBytes(file);
        struct Case {
            const char* mask;
            uint64_t offset;
        } cases[] = {{"11111", 65536}, {"111111", 65536 + 333}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mask);
            std::string image = RandomBytes(c.offset, 11) + sample + RandomBytes(65536, 12);
            auto found = RunScanner("-v -o 0 -x " + std::string(c.mask) + " -e disk", writeTemp("one.img", image)).found;
            EXPECT_EQ(AsFinds(found), (std::set<Find>{{c.offset, sample.size(), format}}));
        }
    }
    EXPECT_EQ(samples, 2);
}

INSTANTIATE_TEST_SUITE_P(Mennick2, EachFormat, ::testing::ValuesIn(kNewFormats),
                         [](const auto& info) { return std::string("F") + info.param; });

// A file that ends at a closing mark takes one line end after it, and no
// more: a line-end byte of what follows on the disk is not the file's.
TEST(FileEnd, ALineEndOfTheBytesThatFollowIsNotTakenIntoTheFile) {
    int samples = 0;
    for (const auto& [file, format] : SampleList()) {
        if (format != "PDF" && format != "HTML" && format != "XML" && format != "RTF") continue;
        const std::string sample = sampleBytes(file);
        ASSERT_EQ(sample.back(), '\n') << file;
        ++samples;
        const struct {
            const char *bytes, *name;
        } nexts[] = {{"\n", "LF"}, {"\r", "CR"}, {"\r\n", "CR LF"}, {"\n\n", "LF LF"}};
        for (const auto& next : nexts) {
            SCOPED_TRACE(file + " followed by " + next.name);
            std::string image = RandomBytes(65536, 13) + sample + next.bytes + std::string(1, '\0') + RandomBytes(65536, 14);
            auto found = RunScanner("-v -o 0 -x 11111 -e disk", writeTemp("one.img", image)).found;
            EXPECT_EQ(AsFinds(found), (std::set<Find>{{65536, sample.size(), format}}));
        }
    }
    EXPECT_EQ(samples, 8);
}

class BuiltImage : public ::testing::TestWithParam<std::string> {
protected:
    std::string image() const { return AllSamples().images + "/" + GetParam(); }
};

TEST_P(BuiltImage, EveryFileOfEveryFormatIsFoundExactlyAndWrittenByteExact) {
    std::set<Find> expected;
    std::multiset<std::string> expectedFiles;
    for (const Placed& p : PlacedFiles(image())) {
        expected.insert({p.start, p.length, p.format});
        expectedFiles.insert(p.format + ":" + sampleBytes(p.sample));
    }
    ASSERT_EQ(expected.size(), SampleList().size());
    std::set<Find> found = AsFinds(RunScanner("-v -o 0 -x 11111 -e disk", image()).found);
    EXPECT_TRUE(found == expected) << Difference(found, expected);

    std::string out = MakeTempFolder();
    RunScanner("-1 -o 0 -x 11111 -e disk -p " + out + "//", image());
    const std::multiset<std::string> written = WrittenFiles(out);
    EXPECT_TRUE(written == expectedFiles) << WrittenDifference(written, expectedFiles);
}

INSTANTIATE_TEST_SUITE_P(Mennick2, BuiltImage, ::testing::Values("raw.img", "fat.img"),
                         [](const auto& info) { return info.param.substr(0, 3); });

TEST(ByteByByteScan, FindsAndWritesFilesAtOddOffsets) {
    std::mt19937 rng(5);
    std::string image = RandomBytes(1000001, 21);
    std::set<Find> expected;
    std::multiset<std::string> expectedFiles;
    uint32_t seed = 100;
    for (const auto& [file, format] : SampleList()) {
        const std::string sample = sampleBytes(file);
        expected.insert({image.size(), sample.size(), format});
        expectedFiles.insert(format + ":" + sample);
        image += sample + RandomBytes(1 + rng() % 3000, ++seed);
    }
    const std::string path = writeTemp("odd.img", image);
    std::set<Find> found = AsFinds(RunScanner("-v -o 0 -x 111111 -e disk", path).found);
    EXPECT_TRUE(found == expected) << Difference(found, expected);

    std::string out = MakeTempFolder();
    RunScanner("-1 -o 0 -x 111111 -e disk -p " + out + "//", path);
    const std::multiset<std::string> written = WrittenFiles(out);
    EXPECT_TRUE(written == expectedFiles) << WrittenDifference(written, expectedFiles);
}

TEST(ByteByByteScan, FindsNothingInRandomData) {
    const std::string path = writeTemp("random.img", RandomBytes(48 * 1024 * 1024 + 17, 77));
    auto found = RunScanner("-v -o 0 -x 111111 -e disk", path).found;
    EXPECT_TRUE(found.empty()) << found.size() << " false finds, the first " << found[0].format;
}
