#include "PictureCard.h"

#include "tests/support/SamplePictures.h"

#include "platform/ProcessRunner.h"

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kCardBytes = 8 << 20;
constexpr uint64_t kSector = PictureCard::kSector;

uint64_t sectorOf(uint64_t byte) { return byte - byte % kSector; }

}  // namespace

PictureCard::PictureCard(const fs::path& folder) : image_(folder / "card.img") {
  // pictures whose headers give their length, on sector boundaries as a
  // file system lays them out; the last two back to back
  files_.push_back({"small", 1 << 20, RandomBmp(400, 300, 71)});
  files_.push_back({"middle", 2 << 20, RandomBmp(300, 200, 72)});
  files_.push_back(
      {"next", (files_[1].end() + kSector - 1) / kSector * kSector, RandomBmp(200, 100, 73)});
  files_.push_back({"large", 4 << 20, RandomBmp(800, 600, 74)});
  const PlacedPicture &small = files_[0], &middle = files_[1], &large = files_[3];
  stretches_ = {
      {"one sector inside a picture", {small.start + 100 * 1024 + 3 * kSector, kSector}},
      {"eight sectors across a page boundary",
       {middle.start + 50 * 4096 - 4 * kSector, 8 * kSector}},
      {"64 KiB inside a picture", {large.start + 100 * 1024 + kSector, 64 * 1024}},
      {"1 MiB inside a picture", {large.start + 300 * 1024 + 3 * kSector, 1 << 20}},
      {"a picture's last sector", {sectorOf(small.end() - 1), kSector}},
      {"across the end of one picture and the start of the next",
       {sectorOf(middle.end() - 1), 2 * kSector}},
  };
  std::string bytes(kCardBytes, '\0');
  for (const PlacedPicture& file : files_) bytes.replace(file.start, file.bytes.size(), file.bytes);
  std::ofstream(image_, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::vector<FailingDisk::Stretch> unreadable;
  for (const BadStretch& bad : stretches_) unreadable.push_back(bad.stretch);
  disk_ = std::make_unique<FailingDisk>(image_, unreadable, folder);
}

std::string PictureCard::readable(const PlacedPicture& file) const {
  std::string bytes = file.bytes;
  for (const BadStretch& bad : stretches_) {
    const uint64_t from = std::max(bad.stretch.first, file.start);
    const uint64_t to = std::min(bad.stretch.first + bad.stretch.second, file.end());
    if (from < to)
      std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(from - file.start), to - from, '\0');
  }
  return bytes;
}

uint64_t PictureCard::unreadableBytes(const PlacedPicture& file) const {
  uint64_t total = 0;
  for (const BadStretch& bad : stretches_) {
    const uint64_t from = std::max(bad.stretch.first, file.start);
    const uint64_t to = std::min(bad.stretch.first + bad.stretch.second, file.end());
    if (from < to) total += to - from;
  }
  return total;
}

uint64_t PictureCard::badSectors() const {
  uint64_t total = 0;
  for (const BadStretch& bad : stretches_) total += bad.stretch.second / kSector;
  return total;
}

std::string RunWithInput(const std::string& program, const std::string& input,
                         const fs::path& folder) {
  const fs::path inputFile = folder / "input.txt";
  std::ofstream(inputFile) << input;
  return platform::RunProgram("/bin/sh",
                              {"-c", "exec \"$0\" < \"$1\"", program, inputFile.string()})
      .output;
}
