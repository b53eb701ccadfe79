/*
 * Drives the scanner program through MennickProcess and turns its output lines into RunResult
 * values. runLines sends each option line, answers a source prompt with the image, and waits for
 * the main prompt before the next line, so all runs share one process and their lines are gathered
 * together. AsFinds and Difference reduce finds to (start, length, format) sets and describe
 * mismatches; WrittenFiles and WrittenNames read the two-level folder that write mode fills, and
 * RecoverFromImage combines these into one write-mode recovery.
 */
#include "ScanRun.h"

#include <gtest/gtest.h>

#include "tests/support/WholeFile.h"

namespace mennick_test {
namespace {

RunResult runLines(const std::vector<std::string>& optionLines, const std::string& image,
                   const std::map<std::string, std::string>& env) {
  const std::string prompt = "Dastrel,prompt:", sourcePrompt = "Dastrel,SourceFile,prompt:";
  MennickProcess scanner(env);
  // A wrong first line is recorded as a failure, but the run goes on.
  EXPECT_EQ(scanner.next(), prompt);
  std::vector<std::string> lines;
  for (const std::string& options : optionLines) {
    scanner.send(options + " -a " + TypesFolder() + "//");
    // The scanner says whether the run needs a source: it asks for one, or
    // (a list run, a refused line) comes back to its prompt.
    for (const std::string& line : scanner.until({sourcePrompt, prompt})) lines.push_back(line);
    // Deciding by the scanner's reply, not by searching the option text for the list option, keeps
    // a path holding "-z" from being taken for a list run.
    if (lines.back() == sourcePrompt) {
      EXPECT_FALSE(image.empty()) << "the scanner asked for a source after: " << options;
      scanner.send("-d " + image + "//");
      for (const std::string& line : scanner.until(prompt)) lines.push_back(line);
    }
    // Checked for every option line, so a run that stopped short of the prompt fails with its
    // options named.
    EXPECT_EQ(lines.back(), prompt)
        << "the scanner did not come back to its prompt after: " << options;
  }
  // "q" ends the session; rest() gathers whatever it prints until it exits.
  scanner.send("q");
  for (const std::string& line : scanner.rest()) lines.push_back(line);
  return ResultOf(lines);
}

}  // namespace

// "Dastrel,0,FileType," is 19 characters, so substr(19) keeps just the format:
// "Dastrel,0,FileType,JPEG" becomes a find of format "JPEG" with start and length 0.
RunResult ResultOf(const std::vector<std::string>& lines) {
  RunResult result;
  for (const std::string& line : lines) {
    if (IsFoundLine(line)) result.found.push_back(ParseFoundLine(line));
    if (line.rfind("Dastrel,Error,", 0) == 0) result.errors.push_back(line);
    if (line.rfind("Dastrel,0,FileType,", 0) == 0)
      result.found.push_back({0, 0, "", line.substr(19), ""});
  }
  return result;
}

RunResult RunScanner(const std::string& options, const std::string& image,
                     const std::map<std::string, std::string>& env) {
  return runLines({options}, image, env);
}

RunResult RunScannerLines(const std::vector<std::string>& optionLines, const std::string& image) {
  return runLines(optionLines, image, {});
}

// Being a set, two finds with the same start, length and format count once.
std::set<Find> AsFinds(const std::vector<FoundLine>& found) {
  std::set<Find> out;
  for (const FoundLine& f : found) out.insert({f.start, f.length, f.format});
  return out;
}

// Writes one line per entry of one set absent from the other, missing ones first, e.g. "missing
// PNG at 65536 length 1200".
std::string Difference(const std::set<Find>& found, const std::set<Find>& expected) {
  std::string text;
  auto describe = [&](const char* what, const std::set<Find>& a, const std::set<Find>& b) {
    for (const Find& f : a)
      if (!b.count(f))
        text += std::string(what) + " " + std::get<2>(f) + " at " + std::to_string(std::get<0>(f)) +
                " length " + std::to_string(std::get<1>(f)) + "\n";
  };
  describe("missing", expected, found);
  describe("extra", found, expected);
  return text;
}

namespace {
// Calls `each` with the format folder and name of every file below `folder`.
template <typename Each>
void ForEachWritten(const std::string& folder, Each each) {
  for (const std::string& format : FilesIn(folder))
    for (const std::string& name : FilesIn(folder + "/" + format)) each(format, name);
}
}  // namespace

// A multiset, so two written files with the same format and bytes both count.
std::multiset<std::string> WrittenFiles(const std::string& folder) {
  std::multiset<std::string> written;
  ForEachWritten(folder, [&](const std::string& format, const std::string& name) {
    written.insert(format + ":" + ReadWholeFile(folder + "/" + format + "/" + name));
  });
  return written;
}

std::multiset<std::string> WrittenNames(const std::string& folder) {
  std::multiset<std::string> names;
  ForEachWritten(folder, [&](const std::string& format, const std::string& name) {
    names.insert(format + "/" + name);
  });
  return names;
}

// Each range becomes one option line: (4096, 8192) gives "-1 -o 4096 -l 8192 -x 11111 -e disk -p
// <out>//"; every run writes into the same output folder.
std::string RecoverFromImage(const std::string& image, const FreeRanges& ranges) {
  const std::string path = MakeTempFolder() + "/image.img";
  WriteFile(path, image);
  const std::string out = MakeTempFolder();
  const std::string writeMode = " -x 11111 -e disk -p " + out + "//";
  std::vector<std::string> lines;
  for (const auto& [start, length] : ranges)
    lines.push_back("-1 -o " + std::to_string(start) + " -l " + std::to_string(length) + writeMode);
  // With no range, one run covers the image from offset 0.
  if (ranges.empty()) lines.push_back("-1 -o 0" + writeMode);
  const RunResult run = RunScannerLines(lines, path);
  // The streamed message is built only when the expectation fails, so front() is read only when an
  // error line exists.
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();
  return out;
}

std::multiset<std::string> WrittenFromImage(const std::string& image, const FreeRanges& ranges) {
  return WrittenFiles(RecoverFromImage(image, ranges));
}

}  // namespace mennick_test
