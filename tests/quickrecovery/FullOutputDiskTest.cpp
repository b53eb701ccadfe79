// Recover and Salvage with the output folder on a memory disk of 1 MiB, as
// root: a picture too large for what is left is left out and the smaller
// ones after it are still written, until the disk is full; the ending then
// says how much of the device (or of its free space) was searched, and that
// the rest was not searched because the output disk is full.
#include <sys/statvfs.h>

#include <cctype>
#include <optional>
#include <regex>
#include <set>

#include "quickrecovery/RunTexts.h"
#include "shared/LanguageStrings.h"
#include "shared/StringHelpers.h"
#include "tests/quickrecovery/RunAsRoot.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;
namespace T = QuickRecoveryTexts;

namespace {

constexpr uint64_t kPage = 4096;

// A picture that takes `pages` pages of a memory disk, and no fewer.
std::string pictureOfPages(uint64_t pages, unsigned seed) {
  // 1024 pixels a row of three bytes each, after a 54-byte header
  const uint64_t rows = (pages * kPage - 54) / 3072;
  return RandomBmp(1024, static_cast<int>(rows), seed);
}

uint64_t freePages(const fs::path& folder) {
  struct statvfs disk {};
  EXPECT_EQ(::statvfs(folder.c_str(), &disk), 0);
  return disk.f_bavail * disk.f_frsize / kPage;
}

// The pictures of a card, in the order they lie on it: the first fits, the
// large second does not, the small third fits after it, the fourth leaves
// the disk one page short of anything more, and the fifth lies past the
// point where the disk is full.
struct CardPictures {
  std::string first, large, small, filler, past;
  std::vector<std::string> inOrder() const { return {first, large, small, filler, past}; }
};

CardPictures picturesFor(uint64_t pages) {
  // a file takes its pages, and the scanner keeps one more free for the
  // file system: the filler leaves exactly one page
  const uint64_t first = pages / 3, small = 20, filler = pages - first - small - 1;
  return {pictureOfPages(first, 81), pictureOfPages(pages + 10, 82), pictureOfPages(small, 83),
          pictureOfPages(filler, 84), pictureOfPages(8, 85)};
}

// The share-of-the-search sentence in `message`: the searched and total
// byte texts and the percentage; nothing when the message has none.
struct SearchedPart {
  std::string searched, total;
  int percent = -1;
};
std::optional<SearchedPart> searchedPartIn(const std::string& message, bool freeSpace) {
  const std::string marked = freeSpace ? T::kText_SearchedOfFreeSpace("\x01", "\x02", 999)
                                       : T::kText_SearchedOfDevice("\x01", "\x02", 999);
  std::string pattern;
  for (const char c : marked) {
    if (c == '\x01' || c == '\x02')
      pattern += "(.+?)";
    else if (std::isalnum(static_cast<unsigned char>(c)) || c == ' ')
      pattern += c;
    else
      pattern += std::string("\\") + c;
  }
  pattern = std::regex_replace(pattern, std::regex("999"), "([0-9]+)");
  std::smatch match;
  if (!std::regex_search(message, match, std::regex(pattern))) return std::nullopt;
  return SearchedPart{match[1], match[2], std::stoi(match[3])};
}

class FullOutputDisk : public QuickRecoveryRunAsRoot {
 protected:
  // Runs the window to its end on the memory disk: the pictures that fit
  // are saved, the one past the point where the disk filled up is not, and
  // the ending names the large one and how much was searched (of `total`
  // bytes, where known).
  void expectTheRunWentOnWhileFilesFit(const std::string& device, const std::string& title,
                                       const fs::path& disk, const CardPictures& pictures,
                                       std::optional<uint64_t> total) {
    PellmarUndeleteWindow window(device, title);
    runWindow(window, disk);
    EXPECT_TRUE(window.isVisible()) << "the window stays open";
    std::vector<fs::path> folders(fs::directory_iterator(disk), {});
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(filesIn(folders[0]),
              (std::multiset<std::string>{pictures.first, pictures.small, pictures.filler}))
        << "the small picture after the large one is written; the one past the full disk is not";
    ASSERT_FALSE(messages().empty());
    const std::string message = messages().back();
    EXPECT_EQ(message.rfind(L::kText_InsufficientSpaceOnThisDisk(), 0), 0u) << message;
    const auto part = searchedPartIn(message, window.UndeleteMode());
    ASSERT_TRUE(part) << "the ending says how much was searched: " << message;
    if (total) {
      EXPECT_EQ(part->total, gVarnholtGlobals1::Str_FormatByteCount(static_cast<double>(*total)));
    }
    EXPECT_GT(part->percent, 0) << message;
    EXPECT_LT(part->percent, 100) << message;
    EXPECT_NE(part->searched, part->total) << message;
    const std::string largeSize = gVarnholtGlobals1::Str_FormatByteCount(
        static_cast<double>(pictures.large.size()));
    EXPECT_NE(message.find(largeSize), std::string::npos) << "names the large picture left out";
  }
};

}  // namespace

TEST_F(FullOutputDisk, SalvageGoesOnWhileFilesFitAndSaysHowMuchOfTheDeviceWasSearched) {
  const fs::path disk = mountTmpfs("1m");
  const CardPictures pictures = picturesFor(freePages(disk));
  constexpr uint64_t kSize = 8 << 20, kGap = 1 << 16;
  std::vector<PlacedPicture> placed;
  uint64_t at = kGap;
  for (const std::string& picture : pictures.inOrder()) {
    placed.push_back({at, picture});
    at = (at + picture.size() + kGap) / kGap * kGap;
  }
  // the picture past the full disk lies well before the end of the device
  ASSERT_LT(placed.back().at, kSize / 2);
  placed.back().at = kSize / 4 * 3;
  expectTheRunWentOnWhileFilesFit(attach(writeRaw(placed), true), L::kCaption_Salvage(), disk,
                                  pictures, kSize);
}

TEST_F(FullOutputDisk, RecoverGoesOnWhileFilesFitAndSaysHowMuchOfTheFreeSpaceWasSearched) {
  const fs::path disk = mountTmpfs("1m");
  const CardPictures pictures = picturesFor(freePages(disk));
  // A fresh FAT16 card: the pictures are copied on one after another, then
  // all deleted, so that its free space holds them in order.
  const fs::path card = work_ / "full-disk-card.img";
  RunCommand("mkfs.vfat -C -F 16 '" + card.string() + "' 16384 >/dev/null");
  int number = 0;
  for (const std::string& picture : pictures.inOrder()) {
    const std::string name = "PIC" + std::to_string(number++) + ".BMP";
    const fs::path file = work_ / name;
    std::ofstream(file, std::ios::binary) << picture;
    RunCommand("MTOOLS_SKIP_CHECK=1 mcopy -i '" + card.string() + "' '" + file.string() + "' ::/" +
               name);
    fs::remove(file);
  }
  RunCommand("MTOOLS_SKIP_CHECK=1 mdel -i '" + card.string() + "' '::/PIC*.BMP'");
  expectTheRunWentOnWhileFilesFit(attach(card, true), L::kCaption_Undelete(), disk, pictures,
                                  std::nullopt);
}

// A run whose only file did not fit on the output disk leaves no folder
// behind: neither the folder of the file's kind nor the dated one.
TEST_F(FullOutputDisk, ARunThatSavedNothingLeavesNoEmptyFolder) {
  const fs::path disk = mountTmpfs("1m");
  const std::string large = pictureOfPages(freePages(disk) + 10, 86);
  PellmarUndeleteWindow window(attach(writeRaw({{1 << 20, large}}), true), L::kCaption_Salvage());
  runWindow(window, disk);
  ASSERT_FALSE(messages().empty());
  const std::string message = messages().back();
  EXPECT_EQ(message.rfind(L::kText_InsufficientSpaceOnThisDisk(), 0), 0u) << message;
  EXPECT_NE(message.find(T::kText_NoFileSaved()), std::string::npos) << message;
  EXPECT_TRUE(fs::is_empty(disk)) << "a folder is left behind";
}
