// A card of pictures at known places, served by the tests' failing disk with
// a table of unreadable stretches: one sector, eight sectors across a page
// boundary, 64 KiB and 1 MiB inside pictures, a picture's last sector, and
// a stretch across the end of one picture and the start of the next.
#pragma once

#include "tests/support/FailingDisk.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct PlacedPicture {
  std::string name;
  uint64_t start = 0;
  std::string bytes;
  uint64_t end() const { return start + bytes.size(); }
};

struct BadStretch {
  std::string what;
  FailingDisk::Stretch stretch;  // start and length, whole sectors
};

class PictureCard {
 public:
  static constexpr uint64_t kSector = 512;

  // Writes the card's image into `folder` and attaches it through the
  // failing disk.
  explicit PictureCard(const std::filesystem::path& folder);

  const std::vector<PlacedPicture>& files() const { return files_; }
  const std::vector<BadStretch>& stretches() const { return stretches_; }
  const std::filesystem::path& image() const { return image_; }
  FailingDisk& disk() { return *disk_; }

  // The file's bytes as they can be read from the disk: every byte of it
  // that lies in a bad stretch as zero.
  std::string readable(const PlacedPicture& file) const;
  // How many of the file's bytes lie in bad stretches.
  uint64_t unreadableBytes(const PlacedPicture& file) const;
  // How many sectors of the whole disk cannot be read.
  uint64_t badSectors() const;

 private:
  std::filesystem::path image_;
  std::vector<PlacedPicture> files_;
  std::vector<BadStretch> stretches_;
  std::unique_ptr<FailingDisk> disk_;
};

// Runs `program` with its standard input read from a file of `input` made
// in `folder`; gives its standard output.
std::string RunWithInput(const std::string& program, const std::string& input,
                         const std::filesystem::path& folder);
