// Runs the real Mennick binary and talks to it line by line, as the
// program's windows do through their shell.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace mennick_test {

std::string MennickPath();
std::string TypesFolder();

class MennickProcess {
 public:
  explicit MennickProcess(const std::map<std::string, std::string>& env = {});
  ~MennickProcess();

  void send(const std::string& line);
  void closeInput();
  // The next output line; "<timeout>" or "<eof>" when none comes.
  std::string next();
  // Lines up to and including the next one that starts with `marker` (or
  // one of `markers`), progress lines left out; the last is "<timeout>" or
  // "<eof>" when none comes.
  std::vector<std::string> until(const std::string& marker);
  std::vector<std::string> until(const std::vector<std::string>& markers);
  // Every remaining line, after the input has been closed; then the exit status.
  std::vector<std::string> rest();
  int wait();

 private:
  int pid_ = -1, in_ = -1, out_ = -1;
  std::string pending_;
};

// A found-file line read the way the program reads it.
struct FoundLine {
  uint64_t start = 0, length = 0;
  std::string extension, format, source;
};
bool IsFoundLine(const std::string& line);
FoundLine ParseFoundLine(const std::string& line);
bool IsProgressLine(const std::string& line);

// A file placed in a built image, from the image's list <image>.tsv.
struct Placed {
  uint64_t start, length;
  std::string format, sample, state;
};
std::vector<Placed> PlacedFiles(const std::string& image);
// The names in a folder, without the hidden ones.
std::vector<std::string> FilesIn(const std::string& folder);

// What sets the written files apart from the expected ones, both as
// "FORMAT:bytes": each missing or extra file with its format and size, and
// for an extra one the offset where it leaves the missing file of its format
// that it follows longest. Empty when they are the same.
std::string WrittenDifference(const std::multiset<std::string>& written,
                              const std::multiset<std::string>& expected);

// What a shell command line prints (its errors too, where it sends them there).
std::string CommandOutput(const std::string& command);

void WriteFile(const std::string& path, const std::string& data);
// A new folder under /tmp, removed when the test that made it ends (or, made
// outside a test, when the program ends).
std::string MakeTempFolder();
std::string RandomBytes(size_t n, uint32_t seed);

}  // namespace mennick_test
