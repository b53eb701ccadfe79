// Date taken and camera model of photos and camera raw files, from their
// EXIF data through Exiv2 (JPEG, TIFF-based raws, HEIC and the rest it knows).
#include "ContentReaders.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace corvatch {
namespace {

void setUpExiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::enableBMFF(true);
  });
}

bool digitsInRange(const std::string& text, size_t at, size_t count, int lowest, int highest) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return value >= lowest && value <= highest;
}

// "2019:12:24 23:48:46" -> "2019-12-24 23.48.46"; "" for anything else
// (cameras without a clock write blanks or zeros).
std::string takenFromExif(const std::string& value) {
  if (value.size() < 19 || value[4] != ':' || value[7] != ':' || value[10] != ' ' ||
      value[13] != ':' || value[16] != ':')
    return {};
  if (!digitsInRange(value, 0, 4, 1800, 2999) || !digitsInRange(value, 5, 2, 1, 12) ||
      !digitsInRange(value, 8, 2, 1, 31) || !digitsInRange(value, 11, 2, 0, 23) ||
      !digitsInRange(value, 14, 2, 0, 59) || !digitsInRange(value, 17, 2, 0, 60))
    return {};
  std::string taken = value.substr(0, 19);
  taken[4] = taken[7] = '-';
  taken[13] = taken[16] = '.';
  return taken;
}

std::string valueOf(const Exiv2::ExifData& exif, const char* key) {
  const auto found = exif.findKey(Exiv2::ExifKey(key));
  return found == exif.end() ? std::string() : found->toString();
}

}  // namespace

ContentFacts ReadPhotoFacts(const std::string& path) {
  setUpExiv2();
  auto image = Exiv2::ImageFactory::open(path);
  if (!image.get()) return {};
  image->readMetadata();
  const Exiv2::ExifData& exif = image->exifData();
  ContentFacts facts;
  for (const char* key :
       {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"}) {
    facts.taken = takenFromExif(valueOf(exif, key));
    if (!facts.taken.empty()) break;
  }
  facts.camera = valueOf(exif, "Exif.Image.Model");
  return facts;
}

}  // namespace corvatch
