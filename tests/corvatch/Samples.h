// Folders of recovered files for the renamer's tests, made at test time by
// the scanner's sample makers and tests/fixtures/corvatch/make_tagged.py,
// and what the tests compare: contents by hash, names by path.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "tests/support/ScratchFolder.h"

namespace corvatch_test {

namespace fs = std::filesystem;

// The files the tagged-sample maker wrote (with its expected.tsv) and the
// name each should get. Made once per build tree: copy before renaming.
struct Made {
  fs::path folder;
  std::map<std::string, std::string> expected;  // file -> name ("*": any safe name)
};
const Made& TaggedSamples();
const Made& HostileSamples();

// A folder laid out as a salvage leaves it: one subfolder per extension,
// "File<N>.<ext>" inside, the scanner's samples of every format together
// with the tagged ones. `expected` maps "ext/File<N>.ext" to the path the
// tagged file should end under.
struct Recovered {
  fs::path folder;
  std::map<std::string, std::string> expected;
};
const Recovered& RecoveredSamples();
// A copy of the recovered samples in `into`.
void CopyRecovered(const fs::path& into);

// SHA-256 of every regular file below `folder` (the renamer's log left
// out), as a multiset: the same set of contents, whatever the names.
std::multiset<std::string> ContentHashes(const fs::path& folder);
// Every entry below `folder` by relative path ("jpg/File1.jpg").
std::set<std::string> PathsBelow(const fs::path& folder);

// Whether `name` is one path component that FAT, exFAT and NTFS accept
// and the renamer's rule allows; the broken rule otherwise ("" when fine).
std::string NameFault(const std::string& name);

// The program in the bundle, and one run of it: exit status and output.
std::string CorvatchPath();
struct RunResult {
  int status = -1;
  std::string output;
};
RunResult RunCorvatch(const std::string& folder);

}  // namespace corvatch_test
