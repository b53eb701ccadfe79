// Every size the program and its previewer show is written by the one
// formatter, 1024-based with "KB", "MB" and "GB": a table of sizes through the
// formatter itself, the explore window's results list, a device's size text,
// the previewer's header, the learner's word on an example it left out for
// its size (the learner tool gives the limit in bytes) and the scanner's
// errors, whose sizes it marks for the program to write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "HandOver.h"
#include "ViewerInstance.h"
#include "base/ByteCountMark.h"
#include "devices/DriveTexts.h"
#include "devices/TypeValue.h"
#include "explore/FoundFileStore.h"
#include "explore/ResultsList.h"
#include "formats/HalvickOutput.h"
#include "framework/ListBox.h"
#include "shared/StringHelpers.h"
#include "tests/framework/TempFolder.h"
#include "toolruns/ToolLines.h"

namespace fs = std::filesystem;

namespace {

struct SizeCase {
  uint64_t bytes;
  std::string text;
};

const SizeCase kSizes[] = {
    {0, "0 Bytes"},      {512, "512 Bytes"},
    {1024, "1.0 KB"},    {18678, "18.2 KB"},  // the picture that read "18.24 KiB" in the previewer
    {1572864, "1.5 MB"}, {uint64_t{5} << 30, "5.00 GB"},
};

class SizeTexts : public TempFolder {};

}  // namespace

TEST_F(SizeTexts, TheFormatterWritesEachSizeOneWay) {
  for (const SizeCase& c : kSizes)
    EXPECT_EQ(gVarnholtGlobals1::Str_FormatByteCount(static_cast<double>(c.bytes)), c.text);
}

TEST_F(SizeTexts, TheResultsListAndTheDeviceListShowTheFormattersText) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.text);
    explore::FoundFileStore store;
    fw::ListBox list;
    explore::ResultsList results{list, store};
    results.Configure();
    results.FileAdded(store.Add({"jpg", "JPEG", 4096, c.bytes, "/dev/sdb"}));
    results.ExpandRow(0);
    int fileRows = 0;
    for (int row = 0; row < list.ListCount(); ++row) {
      if (list.Cell(row, explore::ResultsList::kIndex).empty()) continue;  // the group's row
      ++fileRows;
      EXPECT_EQ(list.Cell(row, explore::ResultsList::kSize), c.text);
    }
    EXPECT_EQ(fileRows, 1);

    gTypeValueClass record;
    record.SetProperty("Size", std::to_string(c.bytes));
    EXPECT_EQ(gDriveFunctions::ByteCountText(record, "Size"), c.text);
  }
}

TEST_F(SizeTexts, ThePreviewerShowsTheFormattersText) {
  const fs::path handOver = folder / "handover";
  fs::create_directory(handOver);
  fs::permissions(handOver, fs::perms::owner_all);
  lumbrey::ViewerInstance instance(handOver);
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.text);
    const fs::path file = folder / ("sized" + std::to_string(c.bytes) + ".bin");
    std::ofstream(file).close();
    fs::resize_file(file, c.bytes);  // sparse
    ASSERT_FALSE(handover::WritePath(handOver, file.string(), {}));
    instance.ShowHandOver();
    const QString header = instance.Window().HeaderText();
    EXPECT_TRUE(header.contains(QString::fromStdString(c.text))) << header.toStdString();
    EXPECT_FALSE(header.contains("KiB") || header.contains("MiB")) << header.toStdString();
  }
}

TEST_F(SizeTexts, TheLearnersWordOnATooLargeExampleShowsTheFormattersText) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.text);
    PellmarFunctions::HalvickOutput reader;
    reader.Append("Halvick,TooLarge," + std::to_string(c.bytes) + ",/examples/huge, 2.tvr\n");
    reader.Finish();
    EXPECT_EQ(reader.report().errors,
              (std::vector<std::string>{"example left out: /examples/huge, 2.tvr is larger than " +
                                        c.text}));
  }
}

TEST_F(SizeTexts, TheScannersErrorsShowTheFormattersText) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(toolruns::ReadErrorText("Dastrel,Error,custom format A, b left out: max is not a "
                                      "size from " +
                                      tovrin::MarkByteCount(c.bytes) + " to " +
                                      tovrin::MarkByteCount(c.bytes) + ", {x bytes}"),
              "custom format A, b left out: max is not a size from " + c.text + " to " + c.text +
                  ", {x bytes}");
  }
  // What only looks like a mark stays as the tool wrote it.
  for (const std::string text :
       {"{12 bytes", "{ 12 bytes}", "{12bytes}", "{99999999999999999999 bytes}", "{"})
    EXPECT_EQ(toolruns::ReadErrorText("Dastrel,Error," + text), text);
}
