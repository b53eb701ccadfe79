/*
 * Builds the shared test fixtures on first use and answers lookups on them. Each fixture lives in
 * a folder under the build tree whose name carries a hash of the script text and arguments that
 * make it, so changing a script leads to a new folder rather than a stale one. BuiltOnce takes a
 * file lock so that, of the test processes running at once, one builds and the others wait, and a
 * "done" marker lets later processes skip the build. The folder getters cache their answer in a
 * function-local static, and every sample lookup reads manifest.tsv through SampleList.
 */
#include "Samples.h"

#include "Catalog.h"
#include "MennickProcess.h"
#include "tests/support/WholeFile.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mennick_test {
namespace {

// Passed to make_samples.py as --variants and also hashed into the version, so changing the count
// yields a fresh fixture folder.
constexpr int kVariants = 2;

std::string fixturesFolder() { return std::string(TOVRIN_SOURCE_DIR) + "/tests/fixtures/mennick"; }

}  // namespace

namespace {

// The folder `name`-<version> of the test build, made once by `command`
// (given the folder) for each `version`, under a lock: every test case runs
// in a process of its own, and the builds are shared.
std::string BuiltOnce(const std::string& name, size_t version,
                      const std::function<std::string(const std::string&)>& command) {
  std::string parent = std::string(TOVRIN_BINARY_DIR) + "/tests/mennick";
  std::string root = parent + "/" + name + "-" + std::to_string(version);
  ::mkdir(parent.c_str(), 0755);
  ::mkdir(root.c_str(), 0755);
  // The lock file sits beside the folder, not inside it; flock blocks until any other process
  // holding the same version's lock closes it.
  int lock = ::open((root + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  ::flock(lock, LOCK_EX);
  // The marker is written only after the command returned 0, so a failed or interrupted build
  // leaves none and the next process runs the command again in the same folder.
  if (ReadWholeFile(root + "/done").empty()) {
    const std::string text = command(root);
    // The whole command text goes into the exception, so the failure names what was run.
    if (std::system(text.c_str()) != 0) throw std::runtime_error("cannot build " + text);
    WriteFile(root + "/done", "yes");
  }
  ::close(lock);
  return root;
}

}  // namespace

// The samples are built once per version of the scripts and the catalogue.
const Fixture& Samples() {
  // Initialised once per process; the hashing and locking below happen only on the first call.
  static const Fixture fixture = [] {
    const std::string arguments = "--variants " + std::to_string(kVariants);
    // The version covers the fixture scripts, the catalogue definitions (as FolderText gives their
    // text) and the arguments, so a change to any of them rebuilds the samples.
    size_t version = std::hash<std::string>()(FolderText(fixturesFolder(), ".py") +
                                              FolderText(TypesFolder(), ".type") + arguments);
    // The two scripts are chained with &&, so images are made only once the samples folder was
    // built without error.
    const std::string root = BuiltOnce("fixture", version, [&](const std::string& folder) {
      return "python3 '" + fixturesFolder() + "/make_samples.py' '" + TypesFolder() + "' '" +
             folder + "/samples' " + arguments + " && python3 '" + fixturesFolder() +
             "/make_images.py' '" + folder + "/samples' '" + folder + "/images'";
    });
    return Fixture{root + "/samples", root + "/images"};
  }();
  return fixture;
}

namespace {

// The folder `output` that the fixture script `script` makes (given its
// path), built once per version of the fixture scripts.
std::string MadeByFixtureScript(const std::string& name, const std::string& script,
                                const std::string& output) {
  // Only the fixture scripts are hashed, so a catalogue change does not rebuild these folders.
  const size_t version = std::hash<std::string>()(FolderText(fixturesFolder(), ".py"));
  // BuiltOnce gives the versioned root, and the script's own output folder is appended, e.g.
  // "gap-volume-<hash>/volume".
  return BuiltOnce(name, version, [&](const std::string& root) {
           return "python3 '" + fixturesFolder() + "/" + script + "' '" + root + "/" + output + "'";
         }) +
         "/" + output;
}

}  // namespace

std::string GapVolume() {
  static const std::string folder = MadeByFixtureScript("gap-volume", "gap_volume.py", "volume");
  return folder;
}

std::string CameraPictures() {
  static const std::string folder =
      MadeByFixtureScript("camera-pictures", "camera_pictures.py", "pictures");
  return folder;
}

std::string RealDataVolume() {
  static const std::string folder = [] {
    const std::string script = std::string(TOVRIN_SOURCE_DIR) + "/bench/realdata/make_image.py";
    // The version follows both make_image.py and sample_tools.py, so editing either rebuilds the
    // volume; the script's standard output is dropped.
    const size_t version = std::hash<std::string>()(
        ReadWholeFile(script) + ReadWholeFile(fixturesFolder() + "/sample_tools.py"));
    return BuiltOnce("realdata-volume", version, [&](const std::string& root) {
             return "python3 '" + script + "' '" + root + "/volume' >/dev/null";
           }) +
           "/volume";
  }();
  return folder;
}

std::vector<std::pair<std::string, std::string>> SampleList() {
  std::ifstream manifest(Samples().samples + "/manifest.tsv");
  std::vector<std::pair<std::string, std::string>> rows;
  // Rows are a file name then a format, split by any whitespace, kept in manifest order; reading
  // stops at end of file or at a row lacking its format.
  for (std::string file, format; manifest >> file >> format;) rows.emplace_back(file, format);
  return rows;
}

std::string SampleBytes(const std::string& file) {
  return ReadWholeFile(Samples().samples + "/" + file);
}

std::string SamplePath(const std::string& format) {
  // The first match in manifest order wins; an empty string means the format has no sample.
  for (const auto& [file, name] : SampleList())
    if (name == format) return Samples().samples + "/" + file;
  return {};
}

std::string LastSamplePath(const std::string& format) {
  std::string path;
  // Each match overwrites the last, so the final one in the manifest remains; with one sample this
  // equals SamplePath.
  for (const auto& [file, name] : SampleList())
    if (name == format) path = Samples().samples + "/" + file;
  return path;
}

// Samples of the format are read in manifest order and the first strictly longer one is returned:
// with bytes 1000 and samples of 800 and 1500 bytes, the 1500-byte one.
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
  // A catalogue that fails to load throws with the catalogue's own error text.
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
