// Sample files of every format of the catalogue, two of each, and images
// made of them: built once per version of the sample makers and the
// catalogue, and shared by every test program.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mennick_test {

struct Fixture {
  std::string samples;  // folder with <FORMAT>-<n>.<ext> and manifest.tsv
  std::string images;   // folder with raw.img, fat.img and their .tsv lists
};
const Fixture& Samples();

// File name and format of every sample, from the manifest.
std::vector<std::pair<std::string, std::string>> SampleList();
// The bytes of a sample, named as in SampleList.
std::string SampleBytes(const std::string& file);
// The first sample of a format.
std::string SamplePath(const std::string& format);
// The last sample of a format: another file than SamplePath's where it has two.
std::string LastSamplePath(const std::string& format);
// The bytes of the first sample of a format longer than `bytes`; empty when
// no sample of it is.
std::string SampleLongerThan(const std::string& format, size_t bytes);

// The folder of a FAT32 volume whose deleted files lie in two pieces around
// other files (tests/fixtures/mennick/gap_volume.py): volume.img, free.tsv
// and files/ (each deleted file as it was).
std::string GapVolume();

// The folder of photographs as a camera stores them
// (tests/fixtures/mennick/camera_pictures.py): camera-1.jpg to camera-3.jpg.
std::string CameraPictures();

// The folder of the volume of real files that bench/realdata/make_image.py
// builds (fat.img, truth.tsv, truth/).
std::string RealDataVolume();

// The catalogue's formats, as the scanner reads them from its definitions.
struct CatalogueFormat {
  std::string name;
  int category;
};
std::vector<CatalogueFormat> CatalogueFormats();
// Their names, in the catalogue's order.
std::vector<std::string> CatalogueNames();

}  // namespace mennick_test
