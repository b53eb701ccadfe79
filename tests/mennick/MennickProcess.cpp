/*
 * Runs the Mennick binary as a child process over two pipes, writing command lines to its standard
 * input and reading its output back a line at a time through a buffer of unread bytes. Found-file
 * and progress lines are told apart and split at their commas. Other helpers read a built image's
 * list of placed files, list folders, describe how written files differ from expected ones, run
 * shell commands and make temporary folders that a GoogleTest listener removes. `wait` clears the
 * pid, so a destructor that follows kills no process already reaped.
 */
#include "MennickProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <poll.h>
#include <random>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/WholeFile.h"

namespace mennick_test {

std::string MennickPath() { return std::string(TOVRIN_BUNDLE_DIR) + "/Resources/Mennick"; }
std::string TypesFolder() { return std::string(TOVRIN_BUNDLE_DIR) + "/Resources/MennickTypes"; }

MennickProcess::MennickProcess(const std::map<std::string, std::string>& env) {
  int toChild[2], fromChild[2];
  // O_CLOEXEC closes every pipe end in the child at exec except the two copied onto 0 and 1, since
  // dup2 leaves the copies without the flag.
  if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(toChild[0], 0);
    ::dup2(fromChild[1], 1);
    ::unsetenv("SUDO_UID");
    ::unsetenv("SUDO_GID");
    // The sudo variables go first, so `env` may still set them again.
    for (const auto& [key, value] : env) ::setenv(key.c_str(), value.c_str(), 1);
    std::string path = MennickPath();
    ::execl(path.c_str(), "Mennick", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
  ::signal(SIGPIPE, SIG_IGN);
}

MennickProcess::~MennickProcess() {
  // Input is closed before the kill and the reap; output is closed only after them.
  if (in_ >= 0) ::close(in_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
}

void MennickProcess::send(const std::string& line) {
  std::string text = line + "\n";
  // A short or failed write fails the test and returns from `send`.
  ASSERT_EQ(::write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

void MennickProcess::closeInput() {
  ::close(in_);
  in_ = -1;
}

std::string MennickProcess::next() {
  for (;;) {
    // Lines already buffered are returned before anything more is read.
    size_t eol = pending_.find('\n');
    if (eol != std::string::npos) {
      std::string line = pending_.substr(0, eol);
      pending_.erase(0, eol + 1);
      return line;
    }
    pollfd p{out_, POLLIN, 0};
    // Waits up to 120000 ms, two minutes, for output.
    if (::poll(&p, 1, 120000) <= 0) return "<timeout>";
    char buffer[65536];
    ssize_t n = ::read(out_, buffer, sizeof buffer);
    // A read of 0 means the child closed its output; text after the last newline is then never
    // returned.
    if (n <= 0) return "<eof>";
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

std::vector<std::string> MennickProcess::until(const std::string& marker) {
  return until(std::vector<std::string>{marker});
}

std::vector<std::string> MennickProcess::until(const std::vector<std::string>& markers) {
  std::vector<std::string> lines;
  for (;;) {
    std::string line = next();
    // A progress line is left out of the list but is still checked against the markers below.
    if (!IsProgressLine(line)) lines.push_back(line);
    if (line == "<timeout>" || line == "<eof>") return lines;
    for (const std::string& marker : markers)
      if (line.rfind(marker, 0) == 0) return lines;
  }
}

std::vector<std::string> MennickProcess::rest() {
  // Closing the input lets the child see the end of its commands and exit, which ends its output.
  if (in_ >= 0) closeInput();
  std::vector<std::string> lines;
  for (std::string line = next(); line != "<eof>" && line != "<timeout>"; line = next())
    lines.push_back(line);
  return lines;
}

int MennickProcess::wait() {
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  // A child ended by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

static std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream s(line);
  // getline makes no empty field after a trailing comma: "a,b," gives two fields.
  for (std::string f; std::getline(s, f, ',');) out.push_back(f);
  return out;
}

bool IsFoundLine(const std::string& line) {
  auto f = fields(line);
  return f.size() >= 3 && f[0] == "Dastrel" && f[2] == "filefound";
}

bool IsProgressLine(const std::string& line) {
  auto f = fields(line);
  return f.size() >= 4 && f[0] == "Dastrel" && f[2] == "FilesCreated";
}

FoundLine ParseFoundLine(const std::string& line) {
  auto f = fields(line);
  FoundLine found;
  if (f.size() < 9) return found;
  found.start = std::strtoull(f[1].c_str(), nullptr, 10);
  found.length = std::strtoull(f[3].c_str(), nullptr, 10);
  found.extension = f[4];
  found.format = f[5];
  // The source is cut by its stated length from after the ninth comma, so commas inside it do not
  // split it.
  size_t sourceLength = std::strtoull(f[7].c_str(), nullptr, 10);
  size_t at = 0;
  for (int commas = 0; commas < 9 && at != std::string::npos; ++commas) at = line.find(',', at) + 1;
  found.source = line.substr(at, sourceLength);
  return found;
}

std::vector<Placed> PlacedFiles(const std::string& image) {
  std::ifstream list(image + ".tsv");
  std::vector<Placed> rows;
  // Reading stops at the first row that does not parse; a missing list gives no rows.
  for (Placed p; list >> p.start >> p.length >> p.format >> p.sample >> p.state;) rows.push_back(p);
  return rows;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    ::closedir(dir);
  }
  return names;
}

std::string WrittenDifference(const std::multiset<std::string>& written,
                              const std::multiset<std::string>& expected) {
  std::vector<std::string> missing, extra;
  // Both multisets are sorted, so set_difference works and counts duplicates: two expected copies
  // and one written leave one missing.
  std::set_difference(expected.begin(), expected.end(), written.begin(), written.end(),
                      std::back_inserter(missing));
  std::set_difference(written.begin(), written.end(), expected.begin(), expected.end(),
                      std::back_inserter(extra));
  auto formatOf = [](const std::string& file) { return file.substr(0, file.find(':')); };
  auto sizeOf = [](const std::string& file) {
    return std::to_string(file.size() - file.find(':') - 1) + " bytes";
  };
  std::string text;
  for (const std::string& file : missing)
    text += "missing " + formatOf(file) + " file of " + sizeOf(file) + "\n";
  for (const std::string& file : extra) {
    text += "extra " + formatOf(file) + " file of " + sizeOf(file);
    const std::string* closest = nullptr;
    size_t sameUpTo = 0;
    for (const std::string& wanted : missing) {
      if (formatOf(wanted) != formatOf(file)) continue;
      // The length of the prefix the extra file shares with this missing one, "FORMAT:" included.
      size_t at = static_cast<size_t>(
          std::mismatch(file.begin(), file.begin() + std::min(file.size(), wanted.size()),
                        wanted.begin())
              .first -
          file.begin());
      // Strictly greater, so on a tie the first missing file in sorted order is kept.
      if (!closest || at > sameUpTo) closest = &wanted, sameUpTo = at;
    }
    if (closest)
      text += ", unlike the missing one of " + sizeOf(*closest) + " from offset " +
              std::to_string(sameUpTo - formatOf(file).size() - 1);
    text += "\n";
  }
  return text;
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

namespace {

void removeAll(std::vector<std::string>& folders) {
  std::error_code ignored;
  for (const std::string& folder : folders) std::filesystem::remove_all(folder, ignored);
  folders.clear();
}

// The folders the tests made. Those a test made go when it ends: the scans
// of a suite write hundreds of thousands of files, which the disk would
// otherwise write out and then free one by one when the program ends. Those
// made outside a test go when the program ends (GoogleTest deletes its
// listeners then).
class TempFolders : public ::testing::EmptyTestEventListener {
 public:
  static TempFolders& Made() {
    // Made once, on first use; GoogleTest owns the listener and deletes it when the program ends.
    static TempFolders* const folders = [] {
      auto* listener = new TempFolders;
      ::testing::UnitTest::GetInstance()->listeners().Append(listener);
      return listener;
    }();
    return *folders;
  }
  void add(const std::string& folder) {
    (::testing::UnitTest::GetInstance()->current_test_info() ? ofTest_ : ofProgram_)
        .push_back(folder);
  }
  void OnTestEnd(const ::testing::TestInfo&) override { removeAll(ofTest_); }
  ~TempFolders() override {
    removeAll(ofTest_);
    removeAll(ofProgram_);
  }

 private:
  std::vector<std::string> ofTest_, ofProgram_;
};

}  // namespace

std::string MakeTempFolder() {
  std::string pattern = "/tmp/mennick-test-XXXXXX";
  // mkdtemp fills in the XXXXXX in place, so `pattern` becomes the folder's path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  TempFolders::Made().add(pattern);
  return pattern;
}

std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  // The same seed always gives the same bytes; each byte is the low 8 bits of one draw.
  for (char& c : out) c = static_cast<char>(rng());
  return out;
}

std::string CommandOutput(const std::string& command) {
  // Only standard output is read; pclose, as the deleter, waits for the command to finish.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string output;
  if (!pipe) return output;
  std::array<char, 4096> piece{};
  while (size_t n = std::fread(piece.data(), 1, piece.size(), pipe.get()))
    output.append(piece.data(), n);
  return output;
}

}  // namespace mennick_test
