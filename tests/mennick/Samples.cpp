#include "Samples.h"

#include "Catalog.h"
#include "MennickProcess.h"
#include "tests/support/WholeFile.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mennick_test {
namespace {

constexpr int kVariants = 2;

std::string fixturesFolder() { return std::string(TOVRIN_SOURCE_DIR) + "/tests/fixtures/mennick"; }

}  // namespace

// Every test case runs in a process of its own: the samples are built once
// per version of the scripts and the catalogue, under a lock, and shared.
const Fixture& Samples() {
  static const Fixture fixture = [] {
    const std::string arguments = "--variants " + std::to_string(kVariants);
    size_t version = std::hash<std::string>()(FolderText(fixturesFolder(), ".py") +
                                              FolderText(TypesFolder(), ".type") + arguments);
    std::string parent = std::string(TOVRIN_BINARY_DIR) + "/tests/mennick";
    std::string root = parent + "/fixture-" + std::to_string(version);
    Fixture f{root + "/samples", root + "/images"};
    ::mkdir(parent.c_str(), 0755);
    ::mkdir(root.c_str(), 0755);
    int lock = ::open((root + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    ::flock(lock, LOCK_EX);
    if (ReadWholeFile(root + "/done").empty()) {
      std::string command = "python3 '" + fixturesFolder() + "/make_samples.py' '" + TypesFolder() +
                            "' '" + f.samples + "' " + arguments + " && python3 '" +
                            fixturesFolder() + "/make_images.py' '" + f.samples + "' '" + f.images +
                            "'";
      if (std::system(command.c_str()) != 0)
        throw std::runtime_error("cannot build the sample files: " + command);
      WriteFile(root + "/done", "yes");
    }
    ::close(lock);
    return f;
  }();
  return fixture;
}

std::vector<std::pair<std::string, std::string>> SampleList() {
  std::ifstream manifest(Samples().samples + "/manifest.tsv");
  std::vector<std::pair<std::string, std::string>> rows;
  for (std::string file, format; manifest >> file >> format;) rows.emplace_back(file, format);
  return rows;
}

std::string SampleBytes(const std::string& file) {
  return ReadWholeFile(Samples().samples + "/" + file);
}

std::string SamplePath(const std::string& format) {
  for (const auto& [file, name] : SampleList())
    if (name == format) return Samples().samples + "/" + file;
  return {};
}

std::string LastSamplePath(const std::string& format) {
  std::string path;
  for (const auto& [file, name] : SampleList())
    if (name == format) path = Samples().samples + "/" + file;
  return path;
}

std::string SampleLongerThan(const std::string& format, size_t bytes) {
  for (const auto& [file, name] : SampleList()) {
    if (name != format) continue;
    std::string content = ReadWholeFile(Samples().samples + "/" + file);
    if (content.size() > bytes) return content;
  }
  return {};
}

std::vector<CatalogueFormat> CatalogueFormats() {
  mennick::Catalog catalog;
  std::string error;
  if (!catalog.load(TypesFolder(), error)) throw std::runtime_error(error);
  std::vector<CatalogueFormat> formats;
  for (const mennick::Format& format : catalog.formats())
    formats.push_back({format.name, format.category});
  return formats;
}

std::vector<std::string> CatalogueNames() {
  std::vector<std::string> names;
  for (const CatalogueFormat& format : CatalogueFormats()) names.push_back(format.name);
  return names;
}

}  // namespace mennick_test
