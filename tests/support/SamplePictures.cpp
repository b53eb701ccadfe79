/*
 * Builds test pictures and a FAT16 card image that holds them. RandomBmp fills in a BMP header and
 * seeded random pixels. MakePictureCard writes each picture into the image with mcopy and then
 * deletes every even-numbered one with mdel. It records each picture's offset by searching the
 * finished image for its bytes.
 */
#include "tests/support/SamplePictures.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>

#include "tests/support/WholeFile.h"

std::string RandomBmp(int width, int height, unsigned seed) {
  // Each row is padded to a multiple of four bytes: a width of 90 gives 270 bytes, and (270 + 3) &
  // ~3 = 272.
  const uint32_t row = static_cast<uint32_t>((width * 3 + 3) & ~3);
  const uint32_t pixels = row * static_cast<uint32_t>(height);
  // 54 is the 14-byte file header plus the 40-byte info header; the pixels start right after them.
  const uint32_t size = 54 + pixels;
  std::string data(size, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  data[0] = 'B';
  data[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  data[26] = 1;
  data[28] = 24;
  put32(34, pixels);
  std::mt19937 random(seed);
  // The same seed gives the same bytes. The pictures use seeds 70 to 75, so no two of them match.
  for (size_t i = 54; i < data.size(); ++i) data[i] = static_cast<char>(random() & 0xFF);
  return data;
}

std::vector<CardPicture> MakePictureCard(const std::filesystem::path& image) {
  namespace fs = std::filesystem;
  const auto run = [](const std::string& command) { return std::system(command.c_str()) == 0; };
  const std::string quotedImage = "'" + image.string() + "'";
  if (!run("mkfs.vfat -C -F 16 " + quotedImage + " 16384 >/dev/null")) return {};
  const std::pair<int, int> sizes[] = {{300, 200}, {180, 410}, {512, 300},
                                       {90, 64},   {400, 400}, {130, 70}};
  std::vector<CardPicture> pictures;
  for (unsigned i = 0; i < std::size(sizes); ++i) {
    const std::string name = "PIC" + std::to_string(i) + ".BMP";
    const fs::path file = image.parent_path() / name;
    // Pictures 0, 2 and 4 are marked deleted; start is filled in once the image is finished.
    pictures.push_back({0, RandomBmp(sizes[i].first, sizes[i].second, 70 + i), i % 2 == 0});
    std::ofstream(file, std::ios::binary) << pictures.back().bytes;
    const bool copied =
        run("MTOOLS_SKIP_CHECK=1 mcopy -i " + quotedImage + " '" + file.string() + "' ::/");
    fs::remove(file);
    if (!copied) return {};
  }
  for (const CardPicture& picture : pictures)
    if (picture.deleted && !run("MTOOLS_SKIP_CHECK=1 mdel -i " + quotedImage + " ::/PIC" +
                                std::to_string(&picture - pictures.data()) + ".BMP"))
      return {};
  const std::string bytes = ReadWholeFile(image);
  for (CardPicture& picture : pictures) {
    const size_t at = bytes.find(picture.bytes);
    if (at == std::string::npos) return {};
    picture.start = at;
  }
  return pictures;
}
