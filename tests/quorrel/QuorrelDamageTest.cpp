// Truncated, damaged and foreign images: Quorrel prints one error line and the completion
// line and exits with status 1, without reading outside its buffers (the sanitized build runs
// every case).
#include "HfsImageBuilder.h"
#include "ToolRun.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

using namespace quorrel_test;

namespace {

// Picks the starting image that a case damages; Nothing starts from zero bytes.
enum class Base { Fat12, Fat32, HfsPlus, Wrapped, Nothing };

using Image = std::vector<std::uint8_t>;

// FAT fields are little-endian: the low byte goes first, and at() throws past the image's end.
void putLe16(Image& b, std::size_t o, std::uint16_t v) {
  b.at(o) = static_cast<std::uint8_t>(v & 0xFF);
  b.at(o + 1) = static_cast<std::uint8_t>(v >> 8);
}

// 61 blocks of 4096 bytes, with the allocation file in block 1 and blocks 0 and 1 marked used. The
// 61 bits fit in 8 bytes of that one block.
HfsPlusLayout smallHfsPlus() {
  HfsPlusLayout layout;
  layout.totalBlocks = 61;
  layout.allocationFileExtents = {{1, 1}};
  layout.usedBlocks = {{0, 2}};
  return layout;
}

// The wrapper's allocation blocks begin at byte 16 * 512; the embedded volume at its block 2.
constexpr std::size_t kEmbeddedOffset = 16 * 512 + 2 * 4096;

// FAT images come from the fixture script once per kind and stay cached in the static map. Each
// call returns a copy, so each case damages its own bytes. HFS images are built fresh on every
// call. A failing script throws.
Image baseImage(Base base) {
  static std::map<Base, Image> fatImages;
  switch (base) {
    case Base::Fat12:
    case Base::Fat32: {
      if (!fatImages.count(base)) {
        const ScratchFolder scratch;
        const std::string image = (scratch.path() / "volume.img").string();
        const std::string kind = base == Base::Fat12 ? "fat12" : "fat32";
        const std::string script =
            std::string(TOVRIN_SOURCE_DIR) + "/tests/fixtures/make_fat_image.sh";
        if (runTool({"bash", script, kind, image}).exitStatus != 0)
          throw std::runtime_error("cannot build the " + kind + " image");
        const std::string bytes = ReadWholeFile(image);
        fatImages[base].assign(bytes.begin(), bytes.end());
      }
      return fatImages[base];
    }
    case Base::HfsPlus:
      return buildHfsPlusVolume(smallHfsPlus());
    case Base::Wrapped:
      return wrapInHfs(buildHfsPlusVolume(smallHfsPlus()), HfsWrapper{});
    case Base::Nothing:
      return {};
  }
  // Reached only for a value outside the enumeration.
  return {};
}

// One error line whose reason holds `reason`, then the completion line.
void expectRefusal(const ToolResult& result, int exitStatus, const std::string& reason) {
  EXPECT_EQ(result.exitStatus, exitStatus);
  // ASSERT stops the helper before the two lines are indexed.
  ASSERT_EQ(result.lines.size(), 2u);
  // rfind from position 0 matches only at the start, so this checks that the line begins with the
  // prefix.
  EXPECT_EQ(result.lines[0].rfind("Quorrel,ERROR,", 0), 0u) << result.lines[0];
  EXPECT_NE(result.lines[0].find(reason), std::string::npos) << result.lines[0];
  EXPECT_EQ(result.lines[1], "Quorrel,COMPLETED");
}

struct DamageCase {
  const char* name;
  Base base;
  std::function<void(Image&)> damage;
  const char* reason;  // a part of the error line
};

// Each case changes one field of a valid image, or cuts it short, and names the part of the error
// line it expects. The FAT offsets are boot-sector fields, as each case's name describes.
const DamageCase kDamageCases[] = {
    // FAT
    {"empty_device", Base::Nothing, [](Image&) {}, "too small to hold a volume"},
    {"cut_boot_sector", Base::Fat12, [](Image& b) { b.resize(300); }, "too small to hold a volume"},
    {"cut_after_boot_sector", Base::Fat12, [](Image& b) { b.resize(1024); },
     "the device holds only 1024"},
    {"cut_in_data_area", Base::Fat32, [](Image& b) { b.resize(b.size() / 2); },
     "the device holds only"},
    {"bytes_per_sector_zero", Base::Fat12, [](Image& b) { putLe16(b, 11, 0); },
     "bytes per sector is 0"},
    {"bytes_per_sector_odd", Base::Fat12, [](Image& b) { putLe16(b, 11, 768); },
     "bytes per sector is 768"},
    {"sectors_per_cluster_three", Base::Fat12, [](Image& b) { b[13] = 3; },
     "sectors per cluster is 3"},
    {"no_reserved_sectors", Base::Fat12, [](Image& b) { putLe16(b, 14, 0); },
     "no reserved sectors"},
    {"no_fat", Base::Fat12, [](Image& b) { b[16] = 0; }, "no FAT"},
    {"fat_past_the_end", Base::Fat12, [](Image& b) { putLe16(b, 22, 0xFFFF); },
     "ends before its data area"},
    {"fat_starts_past_the_end", Base::Fat12, [](Image& b) { putLe16(b, 14, 0xFFFF); },
     "ends before its data area"},
    {"volume_longer_than_device", Base::Fat12, [](Image& b) { putLe16(b, 19, 0xFFFF); },
     "the device holds only"},
    {"fat_too_small", Base::Fat12, [](Image& b) { putLe16(b, 22, 1); }, "the FAT is too small"},
    {"fat32_active_fat_missing", Base::Fat32, [](Image& b) { putLe16(b, 40, 0x85); },
     "active FAT 5"},
    {"random_bytes", Base::Nothing,
     [](Image& b) {
       // A fixed seed gives the same 1 MiB of bytes on every run.
       std::mt19937 random(7);
       b.resize(1 << 20);
       for (auto& byte : b) byte = static_cast<std::uint8_t>(random());
     },
     "no FAT or HFS+ volume"},
    // HFS+
    {"allocation_extent_past_volume", Base::HfsPlus,
     [](Image& b) { putBe32(b, hfs_field::kAllocationExtents, 1000); },
     "extent lies outside the volume"},
    {"allocation_extent_count_wraps", Base::HfsPlus,
     [](Image& b) {
       // A start of 60 with a count of 0xFFFFFFFF makes start + count pass the 32-bit limit; the
       // tool must still refuse rather than wrap.
       putBe32(b, hfs_field::kAllocationExtents, 60);
       putBe32(b, hfs_field::kAllocationExtents + 4, 0xFFFFFFFF);
     },
     "extent lies outside the volume"},
    {"allocation_file_in_overflow_file", Base::HfsPlus,
     [](Image& b) { putBe32(b, hfs_field::kAllocationTotalBlocks, 9); }, "extents overflow file"},
    {"allocation_file_too_small", Base::HfsPlus,
     [](Image& b) { putBe64(b, hfs_field::kAllocationLogicalSize, 1); },
     "too small for the volume"},
    {"block_size_not_power_of_two", Base::HfsPlus,
     [](Image& b) { putBe32(b, hfs_field::kBlockSize, 1000); }, "allocation block size is 1000"},
    {"block_size_zero", Base::HfsPlus, [](Image& b) { putBe32(b, hfs_field::kBlockSize, 0); },
     "allocation block size is 0"},
    {"total_blocks_past_device", Base::HfsPlus,
     [](Image& b) { putBe32(b, hfs_field::kTotalBlocks, 0xFFFFFFFF); }, "its space holds only"},
    {"hfs_plus_cut_short", Base::HfsPlus, [](Image& b) { b.resize(3000); },
     "its space holds only 3000"},
    {"unknown_version", Base::HfsPlus, [](Image& b) { putBe16(b, hfs_field::kVersion, 9); },
     "signature or version 9"},
    {"wrapper_extent_past_wrapper", Base::Wrapped,
     [](Image& b) { putBe16(b, hfs_field::kEmbedCount, 5000); }, "lies outside the wrapper"},
    {"wrapper_cut_short", Base::Wrapped, [](Image& b) { b.resize(kEmbeddedOffset + 4096); },
     "reaches past the end of the device"},
    {"wrapper_block_size_odd", Base::Wrapped,
     [](Image& b) { putBe32(b, hfs_field::kHeader + 20, 1000); }, "allocation block size is 1000"},
    {"hfs_without_hfs_plus", Base::Wrapped,
     [](Image& b) { putBe16(b, hfs_field::kEmbedSignature, 0); }, "only HFS+ is mapped"},
    {"wrapped_header_damaged", Base::Wrapped,
     [](Image& b) { putBe16(b, kEmbeddedOffset + hfs_field::kVersion, 0); },
     "signature or version 0"},
    {"wrapped_extent_past_volume", Base::Wrapped,
     [](Image& b) { putBe32(b, kEmbeddedOffset + hfs_field::kAllocationExtents, 61); },
     "extent lies outside the volume"},
};

// gtest prints a case's name instead of its bytes and function.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class QuorrelOnDamagedImage : public ::testing::TestWithParam<DamageCase> {};

// Each case writes its damaged bytes to a scratch file and runs the sanitized build, which must
// exit with status 1.
TEST_P(QuorrelOnDamagedImage, PrintsTheErrorLineAndCompletes) {
  const DamageCase& c = GetParam();
  Image bytes = baseImage(c.base);
  c.damage(bytes);
  const ScratchFolder scratch;
  const std::string image = (scratch.path() / "damaged.img").string();
  writeFile(image, bytes);

  expectRefusal(runTool({sanitizedQuorrel(), image}), 1, c.reason);
}

// Each test is named after its case.
INSTANTIATE_TEST_SUITE_P(Cases, QuorrelOnDamagedImage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ArgumentCase {
  const char* name;
  std::vector<std::string> arguments;  // after the program; "IMAGE" stands for a valid image
  int exitStatus;
  const char* reason;
};

// Usage errors exit with status 2, and a device that cannot be used exits with 1.
const ArgumentCase kArgumentCases[] = {
    {"no_device", {}, 2, "usage: Quorrel DEVICE [BLOCKSIZE]"},
    {"too_many_arguments", {"IMAGE", "512", "x"}, 2, "usage"},
    {"sector_size_not_a_number", {"IMAGE", "abc"}, 2, "BLOCKSIZE must be"},
    {"sector_size_not_power_of_two", {"IMAGE", "1000"}, 2, "BLOCKSIZE must be"},
    {"sector_size_too_small", {"IMAGE", "256"}, 2, "BLOCKSIZE must be"},
    {"missing_device", {"/nonexistent/quorrel-device"}, 1, "cannot open the device: No such file"},
    {"folder_as_device", {"/"}, 1, "neither a device nor an image file"},
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class QuorrelArguments : public ::testing::TestWithParam<ArgumentCase> {};

// The image is valid, so any refusal comes from the arguments; each "IMAGE" becomes its path.
TEST_P(QuorrelArguments, RefusesWithTheErrorLine) {
  const ArgumentCase& c = GetParam();
  const ScratchFolder scratch;
  const std::string image = (scratch.path() / "volume.img").string();
  writeFile(image, buildHfsPlusVolume(smallHfsPlus()));
  std::vector<std::string> args{sanitizedQuorrel()};
  for (const std::string& argument : c.arguments)
    args.push_back(argument == "IMAGE" ? image : argument);
  expectRefusal(runTool(args), c.exitStatus, c.reason);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuorrelArguments, ::testing::ValuesIn(kArgumentCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
