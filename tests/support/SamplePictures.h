// Picture files for tests that recover them: their length is exactly what
// their header says, and their pixels are random, so that every copy is told
// apart by its bytes.
#pragma once

#include <string>

// A 24-bit BMP of random pixels made from `seed`.
std::string RandomBmp(int width, int height, unsigned seed);

#include <cstdint>
#include <filesystem>
#include <vector>

// A 16 MiB FAT16 volume made at `image` (mkfs.vfat and mtools) holding six
// random BMP pictures, every other one deleted after all were written. Each
// picture's place is found by its bytes in the finished image. Empty when
// the image could not be made or a picture is not in it whole.
struct CardPicture {
  uint64_t start = 0;
  std::string bytes;
  bool deleted = false;
};
std::vector<CardPicture> MakePictureCard(const std::filesystem::path& image);
