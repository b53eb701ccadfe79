// A card of real files for the tests of what each mode keeps of the files
// that unreadable stretches touch (root only, with FailingDisk): the card
// image (tests/fixtures/make_failing_card.sh: JPEG and PNG pictures, a WAV
// sound and a ZIP archive, all deleted), where each file lies on it, the
// unreadable stretches of one case, and the check of a file a run wrote
// against the card's.
#pragma once

#include "tests/support/FailingDisk.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct CardFile {
  std::string name;  // as it was written on the card ("JPEG1.JPG")
  uint64_t start = 0;
  std::string bytes;
};

struct FailingCard {
  std::filesystem::path image;
  std::vector<CardFile> files;  // in their order on the card
  std::string failure;          // why the card could not be made; "" when it was
};

// Makes the card in `folder`.
FailingCard MakeFailingCard(const std::filesystem::path& folder);

using Stretches = std::vector<FailingDisk::Stretch>;

// The unreadable stretches of one case, `length` bytes each: inside the
// JPEG, PNG, WAV and ZIP files (64 KiB past their start, on a 4 KiB
// boundary of the card), ending with LAST.JPG's last sector, and where
// `length` is more than a sector, across the end of TAIL.JPG into HEAD.PNG.
Stretches CaseStretches(const FailingCard& card, uint64_t length);

// The bytes of [start, start + length) that lie in the stretches.
uint64_t UnreadableBytes(uint64_t start, uint64_t length, const Stretches& stretches);

// A file that a stretch touches and that a scan can still find: its first
// sector can be read.
bool Touched(const CardFile& file, const Stretches& stretches);
bool Findable(const CardFile& file, const Stretches& stretches);

// The written file (by its path among `written`) that is the card file's:
// the one that begins with the card file's first 4 KiB; "" when none does.
std::string WrittenFileOf(const CardFile& file, const std::map<std::string, std::string>& written);

// How `written` differs from what a run must write of `file`: every byte the
// card could read as the card's, zeros exactly where it could not, the file
// whole or at least up to the end of the last stretch inside it that its
// walk met, and no longer than the file unless it ends in a stretch. ""
// when it is right.
std::string WrittenDifference(const CardFile& file, const std::string& written,
                              const Stretches& stretches);

// A card file a run wrote: where (its path in the run's dated folder) and its bytes.
struct KeptFile {
  const CardFile* file;
  std::string path;
  const std::string* bytes;
};
// The written file of each card file a scan can find. Adds to `problems`
// each one that is missing, differs (WrittenDifference), or that a stretch
// touched yet `ending` does not name as partial with the bytes of it that
// could not be read.
std::vector<KeptFile> CheckKeptFiles(const FailingCard& card, const Stretches& stretches,
                                     const std::map<std::string, std::string>& written,
                                     const std::string& ending, std::string& problems);
