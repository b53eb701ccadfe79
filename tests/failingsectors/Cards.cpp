#include "Cards.h"

#include "platform/ProcessRunner.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kSector = 512, kPage = 4096;

uint64_t roundDown(uint64_t n, uint64_t unit) { return n - n % unit; }

}  // namespace

const CardTable& PictureCardTable() {
  static const CardTable table{{{"SMALL.BMP", "noise 71 400x300"},
                                {"MIDDLE.BMP", "noise 72 300x200"},
                                {"NEXT.BMP", "noise 73 200x100"},
                                {"LARGE.BMP", "noise 74 800x600"}},
                               4,
                               "-F 12 -s 4"};
  return table;
}

std::vector<BadStretch> PictureCardStretches(const FailingCard& card) {
  const CardFile &small = card.files.at(0), &middle = card.files.at(1), &next = card.files.at(2),
                 &large = card.files.at(3);
  const uint64_t middleLast = roundDown(middle.end() - 1, kSector);
  return {
      {"one sector inside a picture", {small.start + 100 * 1024 + 3 * kSector, kSector}},
      {"eight sectors across a page boundary",
       {roundDown(middle.start + 50 * kPage, kPage) - 4 * kSector, 8 * kSector}},
      {"64 KiB inside a picture", {large.start + 100 * 1024 + kSector, 64 * 1024}},
      {"1 MiB inside a picture", {large.start + 300 * 1024 + 3 * kSector, 1 << 20}},
      {"a picture's last sector", {roundDown(small.end() - 1, kSector), kSector}},
      {"across the end of one picture and the start of the next",
       {middleLast, next.start + kSector - middleLast}},
  };
}

Stretches StretchesOf(const std::vector<BadStretch>& bad) {
  Stretches stretches;
  for (const BadStretch& stretch : bad) stretches.push_back(stretch.stretch);
  return stretches;
}

const CardTable& WornCardTable() {
  static const CardTable table{{{"CAMERA.JPG", "camera 11 1280x960"},
                                {"RESTART.JPG", "restarts 12 1280x960"},
                                {"LARGE.JPG", "camera 13 1600x1200"},
                                {"SONG.MP3", "song 20"},
                                {"PICTURE.PNG", "scene 15 640x480"},
                                {"MOVIE.MP4", "movie 6"},
                                {"FILES.ZIP", "archive 17"},
                                {"SOUND.WAV", "whitenoise 4"},
                                {"CLIP.M2TS", "film 2"},
                                {"CAMERA.AVI", "motionjpeg 1"},
                                {"MOVIE.MKV", "film 2"},
                                {"MOVIE.FLV", "film 2"},
                                {"SOUND.FLAC", "whitenoise 1"},
                                {"SOUND.OGG", "whitenoise 2"},
                                {"FILES.TAR", "tarball 50"},
                                {"PICTURE.GIF", "noise 19 320x240"}},
                               12,
                               "-F 12 -s 8"};
  return table;
}

Stretches WornCardHoles(const FailingCard& card) {
  Stretches holes;
  for (const CardFile& file : card.files) {
    const uint64_t length = file.name == "LARGE.JPG" ? kPage : kSector;
    holes.push_back({roundDown(file.start + file.bytes.size() / 2, length), length});
  }
  return holes;
}

std::string RunWithInput(const std::string& program, const std::string& input,
                         const fs::path& folder) {
  const fs::path inputFile = folder / "input.txt";
  std::ofstream(inputFile) << input;
  return platform::RunProgram("/bin/sh",
                              {"-c", "exec \"$0\" < \"$1\"", program, inputFile.string()})
      .output;
}

void FailingSectors::serve(const fs::path& folder, const CardTable& table,
                           const std::function<Stretches(const FailingCard&)>& stretchesOf) {
  card = MakeFailingCard(folder, table);
  ASSERT_EQ(card.failure, "");
  stretches = stretchesOf(card);
  auto served = std::make_unique<FailingDisk>(card.image, stretches, folder);
  if (!served->failure().empty()) GTEST_SKIP() << served->failure();
  disk = std::move(served);
}
