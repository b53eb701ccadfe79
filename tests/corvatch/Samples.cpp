/*
 * Builds the shared sample folders once per build tree and reads the lists that the tests compare
 * against. fixtureRoot names the folder after a hash of the maker scripts and takes an exclusive
 * flock on a sibling lock file. Unless a "done" marker exists, it runs the tagged maker twice
 * (plain and --hostile) and the scanner maker, then lays out the recovered tree. The marker is
 * written last, so a build cut short is redone by the next process. The accessors cache the parsed
 * lists in function statics; the other helpers hash contents, list paths, check names and run the
 * bundled program.
 */
#include "Samples.h"

#include <QCryptographicHash>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/support/WholeFile.h"

namespace corvatch_test {
namespace {

const fs::path kFixtures = fs::path(TOVRIN_SOURCE_DIR) / "tests/fixtures";

void mustRun(const std::string& command) {
  // Any nonzero status from the shell throws, so a failing maker aborts before the "done" marker
  // is written.
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("test fixture command failed: " + command);
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::map<std::string, std::string> readExpected(const fs::path& list) {
  std::map<std::string, std::string> expected;
  std::ifstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    // Split at the first tab; a line without one gives npos, so both key and value become the
    // whole line. A repeated key keeps its last value.
    const size_t tab = line.find('\t');
    expected[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return expected;
}

// The scanner's samples and the tagged ones, laid out as a salvage leaves them.
void layOutRecovered(const fs::path& root) {
  const fs::path recovered = root / "recovered";
  std::ofstream expected(root / "recovered.tsv");
  const auto place = [&](const fs::path& file, const std::string& number) {
    // Every file needs an extension: substr(1) on an empty one throws std::out_of_range.
    const std::string extension = file.extension().string().substr(1);
    const std::string relative = extension + "/File" + number + "." + extension;
    fs::create_directories(recovered / extension);
    fs::copy_file(file, recovered / relative);
    return relative;
  };
  // Scanner files are numbered from 100 in directory order, so the third one seen as a jpg lands
  // at "jpg/File102.jpg".
  int number = 100;
  for (const auto& entry : fs::directory_iterator(root / "scanner"))
    if (entry.path().filename() != "manifest.tsv") place(entry.path(), std::to_string(number++));
  for (const auto& [file, name] : readExpected(root / "tagged/expected.tsv")) {
    // Tagged files keep the number in their own name: "abcd12.png" yields "12" and lands at
    // "png/File12.png".
    const std::string relative = place(root / "tagged" / file, file.substr(4, file.find('.') - 4));
    // Writes e.g. "png/File12.png" tab "png/" plus the expected name.
    expected << relative << '\t' << relative.substr(0, relative.find('/') + 1) + name << '\n';
  }
}

// Every sample folder, made once per build tree (and again when a maker
// changes) under a lock, so that the test processes share them.
const fs::path& fixtureRoot() {
  // The static runs this once per process; the flock below keeps concurrent test processes from
  // building the same folder twice.
  static const fs::path root = [] {
    const fs::path tagged = kFixtures / "corvatch/make_tagged.py",
                   scanner = kFixtures / "mennick/make_samples.py";
    const size_t version = std::hash<std::string>()(ReadWholeFile(tagged) +
                                                    FolderText(kFixtures / "mennick", ".py"));
    const fs::path folder =
        fs::path(TOVRIN_BINARY_DIR) / "tests/corvatch" / ("fixture-" + std::to_string(version));
    fs::create_directories(folder);
    const int lock = open((folder.string() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    flock(lock, LOCK_EX);
    if (!fs::exists(folder / "done")) {
      // Clears leftovers of an attempt cut short, since copy_file refuses to overwrite an existing
      // target.
      for (const char* part : {"tagged", "hostile", "scanner", "recovered"})
        fs::remove_all(folder / part);
      mustRun("python3 " + quoted(tagged) + " " + quoted(folder / "tagged"));
      mustRun("python3 " + quoted(tagged) + " " + quoted(folder / "hostile") + " --hostile");
      mustRun("python3 " + quoted(scanner) + " " +
              quoted(fs::path(TOVRIN_SOURCE_DIR) / "tools/mennick/MennickTypes") + " " +
              quoted(folder / "scanner") + " >/dev/null");
      layOutRecovered(folder);
      std::ofstream(folder / "done") << "yes";
    }
    close(lock);
    return folder;
  }();
  return root;
}

Made made(const std::string& name) {
  return {fixtureRoot() / name, readExpected(fixtureRoot() / name / "expected.tsv")};
}

}  // namespace

const Made& TaggedSamples() {
  static const Made samples = made("tagged");
  return samples;
}

const Made& HostileSamples() {
  static const Made samples = made("hostile");
  return samples;
}

const Recovered& RecoveredSamples() {
  static const Recovered recovered{fixtureRoot() / "recovered",
                                   readExpected(fixtureRoot() / "recovered.tsv")};
  return recovered;
}

void CopyRecovered(const fs::path& into) {
  fs::copy(RecoveredSamples().folder, into, fs::copy_options::recursive);
}

std::multiset<std::string> ContentHashes(const fs::path& folder) {
  std::multiset<std::string> hashes;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Only regular files count, and duplicates stay in the multiset, so two files with equal bytes
    // give two entries.
    if (entry.is_symlink() || !entry.is_regular_file() ||
        entry.path().filename() == "Renamed files.txt")
      continue;
    const std::string bytes = ReadWholeFile(entry.path());
    hashes.insert(QCryptographicHash::hash(
                      QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())),
                      QCryptographicHash::Sha256)
                      .toHex()
                      .toStdString());
  }
  return hashes;
}

std::set<std::string> PathsBelow(const fs::path& folder) {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    paths.insert(fs::relative(entry.path(), folder).string());
  return paths;
}

std::string NameFault(const std::string& name) {
  // Rules are checked in order and only the first failure is reported; the length is in bytes, not
  // characters.
  if (name.empty() || name.size() > 200) return "length " + std::to_string(name.size());
  if (name.front() == '.' || name.front() == ' ') return "starts with a dot or blank";
  if (name.back() == '.' || name.back() == ' ') return "ends with a dot or blank";
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F ||
        std::string_view("/\\?*:<>|\"").find(static_cast<char>(c)) != std::string_view::npos)
      return "holds byte " + std::to_string(c);
  const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
  // Invalid UTF-8 decodes to replacement characters, so re-encoding it differs from the input
  // bytes.
  if (QString::fromUtf8(bytes).toUtf8() != bytes) return "not valid UTF-8";
  if (QString::fromUtf8(bytes).contains(QChar(0x202E))) return "holds a direction override";
  return {};
}

std::string CorvatchPath() {
  return std::string(TOVRIN_BUNDLE_DIR) + "/Resources/Corvatch.app/Contents/MacOS/Corvatch";
}

RunResult RunCorvatch(const std::string& folder) {
  RunResult result;
  FILE* pipe = popen(("'" + CorvatchPath() + "' --rename '" + folder + "' 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
  const int status = pclose(pipe);
  // Stays -1 when the program ends by a signal, as it does when popen fails.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace corvatch_test
