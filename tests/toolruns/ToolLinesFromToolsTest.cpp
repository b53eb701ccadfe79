// Lines of the real block-map tool and scanner, run over a small FAT image
// with a deleted picture in its free space, read the way the explore window
// reads them: the map gives the free ranges, one scanner run per range finds
// the picture where the image holds it.
#include "base/Text.h"
#include "toolruns/ToolLines.h"
#include "tests/support/WholeFile.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace toolruns;

namespace {

const QString kResources = QString(TOVRIN_BUNDLE_DIR) + "/Resources";

struct ToolRun {
  // Stays -1 when the process did not end normally, so a crash never reads as exit code 0.
  int exitCode = -1;
  std::vector<std::string> lines;  // trimmed, as the privileged shell hands them over
};

// Runs a program to its end. Extra NAME=VALUE settings are laid over the system environment.
// Stdout and stderr are merged so error lines arrive in order with the rest. The input is written
// at once, and empty lines are dropped from what comes back.
ToolRun run(const QString& program, const QStringList& arguments, const std::string& input = "",
            const QStringList& environment = {}) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The name is the text before the first '=' and the value is everything after it, so
  // "MTOOLS_SKIP_CHECK=1" sets MTOOLS_SKIP_CHECK to 1.
  for (const QString& setting : environment)
    env.insert(setting.section('=', 0, 0), setting.section('=', 1));
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForStarted()) << program.toStdString();
  process.write(input.data(), static_cast<qint64>(input.size()));
  // Closing stdin lets a tool that reads prompts from it see the input end instead of waiting
  // until the 60-second limit.
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
  ToolRun result;
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  for (const QByteArray& line : process.readAll().split('\n'))
    if (!line.isEmpty()) result.lines.push_back(tovrin::Trim(line.toStdString()));
  return result;
}

// Groups the lines by kind. count() on the result tells whether a kind appeared at all.
std::map<ToolLineKind, std::vector<std::string>> byKind(const std::vector<std::string>& lines) {
  std::map<ToolLineKind, std::vector<std::string>> kinds;
  for (const std::string& line : lines) kinds[ClassifyToolLine(line)].push_back(line);
  return kinds;
}

// The scan's option line for one free range.
std::string rangeOptionLine(const FreeRange& range, uint64_t deviceSize) {
  // The start and length are the range's byte numbers, and -t is the image's size in bytes. The
  // types folder ends in "//", the same way SourceLine ends the path.
  return "-v -o " + std::to_string(range.start) + " -b 512 -l " + std::to_string(range.length) +
         " -x 11111 -e disk -t " + std::to_string(deviceSize) + "  -a " + kResources.toStdString() +
         "/MennickTypes//";
}

class ToolLinesFromTools : public testing::Test {
 protected:
  // Builds a FAT16 image with the fixture script, then copies a small PNG into it and deletes it.
  // The picture's bytes stay behind in free space for the scan to find.
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    image = folder.filePath("fat.img");
    const ToolRun made = run(
        "bash", {QString(TOVRIN_SOURCE_DIR) + "/tests/fixtures/make_fat_image.sh", "fat16", image});
    ASSERT_EQ(made.exitCode, 0) << tovrin::Join(made.lines, "\n");

    // Small enough for one cluster: wherever the file system puts it, it lies in one piece.
    QImage noise(12, 12, QImage::Format_RGB32);
    // A fixed seed gives the same picture on every run. Random opaque pixels keep the PNG from
    // compressing to a few bytes and make its bytes unlikely to occur anywhere else in the image.
    QRandomGenerator random(20);
    for (int y = 0; y < noise.height(); ++y)
      for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random.generate() | 0xff000000u);
    const QString picturePath = folder.filePath("pic.png");
    ASSERT_TRUE(noise.save(picturePath, "PNG"));
    picture = QByteArray::fromStdString(ReadWholeFile(picturePath.toStdString()));
    ASSERT_FALSE(picture.isEmpty());
    // At most 1024 bytes, which is one cluster of this image (see the block ratio of 2 below).
    ASSERT_LE(picture.size(), 1024);

    const QStringList mtools = {"MTOOLS_SKIP_CHECK=1"};
    ASSERT_EQ(run("mcopy", {"-i", image, picturePath, "::/PIC.PNG"}, "", mtools).exitCode, 0);
    // mdel frees the clusters but does not overwrite them.
    ASSERT_EQ(run("mdel", {"-i", image, "::/PIC.PNG"}, "", mtools).exitCode, 0);
  }

  QTemporaryDir folder;
  QString image;
  QByteArray picture;
};

}  // namespace

TEST_F(ToolLinesFromTools, TheBlockMapAndAScanOfItsFreeRangesFindTheDeletedPicture) {
  const QByteArray bytes = QByteArray::fromStdString(ReadWholeFile(image.toStdString()));
  // The offset where the deleted bytes still lie. The scanner must later report this exact start.
  const qsizetype pictureAt = bytes.indexOf(picture);
  ASSERT_GE(pictureAt, 0) << "the deleted picture's bytes are still in the image";

  const ToolRun map = run(kResources + "/Quorrel", {image});
  ASSERT_EQ(map.exitCode, 0);
  auto mapKinds = byKind(map.lines);
  EXPECT_EQ(mapKinds.count(ToolLineKind::Other), 0u)
      << tovrin::Join(mapKinds[ToolLineKind::Other], "\n");
  ASSERT_EQ(mapKinds[ToolLineKind::BlockSize].size(), 1u);
  // 2 is 1024-byte clusters divided by 512-byte sectors.
  EXPECT_EQ(ReadBlockRatio(mapKinds[ToolLineKind::BlockSize][0]), 2u);  // 1024-byte clusters
  EXPECT_EQ(mapKinds[ToolLineKind::EmbeddedStart].size(), 1u);
  EXPECT_EQ(mapKinds[ToolLineKind::TotalBlocks].size(), 1u);
  ASSERT_EQ(mapKinds[ToolLineKind::MapCompleted].size(), 1u);
  ASSERT_EQ(mapKinds[ToolLineKind::FreeRanges].size(), 1u);
  const std::string& freeLine = mapKinds[ToolLineKind::FreeRanges][0];

  const uint64_t count = ReadFreeRangeCount(freeLine);
  ASSERT_GE(count, 2u);
  std::vector<FreeRange> ranges;
  bool pictureIsFree = false;
  for (uint64_t k = 0; k < count; ++k) {
    const FreeRange range = ReadFreeRange(freeLine, k);
    ASSERT_GT(range.length, 0u) << k;
    // Each range lies inside the image and begins at or after the end of the one before, so the
    // ranges are in order and do not overlap.
    ASSERT_LE(range.start + range.length, static_cast<uint64_t>(bytes.size())) << k;
    if (!ranges.empty()) {
      ASSERT_GE(range.start, ranges.back().start + ranges.back().length) << k;
    }
    const auto at = static_cast<uint64_t>(pictureAt);
    // The picture must lie wholly inside one range. For example, a picture of 700 bytes at 40960
    // fits a range (40960, 2048), because 41660 ≤ 43008.
    pictureIsFree |= range.start <= at &&
                     at + static_cast<uint64_t>(picture.size()) <= range.start + range.length;
    ranges.push_back(range);
  }
  EXPECT_TRUE(pictureIsFree);
  // Reading one record past the count gives an empty range.
  EXPECT_EQ(ReadFreeRange(freeLine, count), (FreeRange{}));

  // Each range answers one option prompt and one source prompt. The last "q" answers the final
  // option prompt, which is why there is one more option prompt than source prompts.
  std::string input;
  for (const FreeRange& range : ranges)
    input += rangeOptionLine(range, static_cast<uint64_t>(bytes.size())) + "\n" +
             SourceLine(image.toStdString()) + "\n";
  input += "q\n";
  const ToolRun scan = run(kResources + "/Mennick", {}, input);
  ASSERT_EQ(scan.exitCode, 0);
  auto scanKinds = byKind(scan.lines);
  EXPECT_EQ(scanKinds.count(ToolLineKind::Other), 0u)
      << tovrin::Join(scanKinds[ToolLineKind::Other], "\n");
  EXPECT_EQ(scanKinds.count(ToolLineKind::ScannerError), 0u)
      << tovrin::Join(scanKinds[ToolLineKind::ScannerError], "\n");
  EXPECT_EQ(scanKinds[ToolLineKind::OptionPrompt].size(), ranges.size() + 1);
  EXPECT_EQ(scanKinds[ToolLineKind::SourcePrompt].size(), ranges.size());
  ASSERT_FALSE(scanKinds[ToolLineKind::Progress].empty());
  uint64_t covered = 0;
  for (const FreeRange& range : ranges) covered += range.length;
  // The progress count runs on across all the ranges sent, so its last value is the sum of their
  // lengths.
  EXPECT_EQ(ReadProgressBytes(scanKinds[ToolLineKind::Progress].back()), covered);
  ASSERT_EQ(scanKinds[ToolLineKind::Finished].size(), 1u);
  EXPECT_EQ(ClassifyToolLine(scan.lines.back()), ToolLineKind::Finished);

  ASSERT_EQ(scanKinds[ToolLineKind::FoundFile].size(), 1u)
      << tovrin::Join(scanKinds[ToolLineKind::FoundFile], "\n");
  const FoundFile found = ReadFoundFile(scanKinds[ToolLineKind::FoundFile][0]);
  // The start is an offset on the device, not an offset within the range that held the picture.
  EXPECT_EQ(found.start, static_cast<uint64_t>(pictureAt));
  EXPECT_EQ(found.length, static_cast<uint64_t>(picture.size()));
  EXPECT_TRUE(tovrin::eqNoCase(found.extension, "png")) << found.extension;
  EXPECT_EQ(found.type, "PNG");
  EXPECT_EQ(found.source, image.toStdString());
}

TEST_F(ToolLinesFromTools, FailuresOfTheToolsAreLinesOfTheirOwn) {
  const QString notAVolume = folder.filePath("random.bin");
  {
    QFile file(notAVolume);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 64 KiB of one repeated byte, which the block-map tool cannot take as a volume.
    file.write(QByteArray(65536, '\x5a'));
  }
  const ToolRun map = run(kResources + "/Quorrel", {notAVolume});
  EXPECT_NE(map.exitCode, 0);
  // Even on failure the map ends with its completed line, after the error line, and exits
  // non-zero.
  ASSERT_EQ(map.lines.size(), 2u) << tovrin::Join(map.lines, "\n");
  EXPECT_EQ(ClassifyToolLine(map.lines[0]), ToolLineKind::MapError);
  EXPECT_FALSE(ReadErrorText(map.lines[0]).empty());
  EXPECT_EQ(ClassifyToolLine(map.lines[1]), ToolLineKind::MapCompleted);

  const std::string types = " -a " + kResources.toStdString() + "/MennickTypes//";
  // The unknown -k option gives a scanner error and the scanner keeps prompting. The next range
  // names a source that does not exist, which gives the fatal disk error. Finished still comes
  // once.
  const std::string input = "-v -k" + types + "\n" +  // an option it does not know
                            "-v -o 0 -l 4096" + types + "\n" +
                            SourceLine(folder.filePath("gone").toStdString()) + "\n" + "q\n";
  const ToolRun scan = run(kResources + "/Mennick", {}, input);
  auto kinds = byKind(scan.lines);
  ASSERT_EQ(kinds[ToolLineKind::ScannerError].size(), 1u) << tovrin::Join(scan.lines, "\n");
  EXPECT_FALSE(ReadErrorText(kinds[ToolLineKind::ScannerError][0]).empty());
  ASSERT_EQ(kinds[ToolLineKind::FatalDiskError].size(), 1u) << tovrin::Join(scan.lines, "\n");
  EXPECT_FALSE(ReadErrorText(kinds[ToolLineKind::FatalDiskError][0]).empty());
  EXPECT_EQ(kinds[ToolLineKind::Finished].size(), 1u);
  EXPECT_EQ(kinds.count(ToolLineKind::Other), 0u) << tovrin::Join(kinds[ToolLineKind::Other], "\n");
}
