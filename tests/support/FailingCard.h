// Cards of real files for the tests of what each tool and mode keeps of the
// files that unreadable stretches touch (root only, with FailingDisk). A card
// is made from a table of files: each row names a file and the line of the
// card maker (tests/fixtures/make_failing_card.sh) that makes it with
// Debian's tools; the files are laid on a FAT volume in the table's order and
// deleted, as a camera's card holds them. The card gives where each file
// lies on it; the helpers below tell what a run must keep of each file with
// the unreadable stretches of a case, and check a file a run wrote against it.
#pragma once

#include "tests/support/FailingDisk.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// One file of a card's table: its name on the card, and the maker's line
// that makes it ("camera 11 1280x960": a photo of that size from seed 11).
struct CardRow {
  std::string name;
  std::string maker;
};

// A card's files and the FAT volume that holds them.
struct CardTable {
  std::vector<CardRow> rows;
  unsigned mebibytes = 32;
  std::string mkfsOptions = "-F 16";  // the FAT's width, its cluster size
};

struct CardFile {
  std::string name;  // as it was written on the card ("JPEG1.JPG")
  uint64_t start = 0;
  std::string bytes;
  uint64_t end() const { return start + bytes.size(); }
};

struct FailingCard {
  std::filesystem::path image;
  std::vector<CardFile> files;  // in their order on the card
  std::string failure;          // why the card could not be made; "" when it was
  // The file of that name; nullptr where the card has none.
  const CardFile* named(const std::string& name) const;
};

// Makes the card of `table` in `folder`.
FailingCard MakeFailingCard(const std::filesystem::path& folder, const CardTable& table);

// The card of the mode tests: JPEG and PNG pictures, a WAV sound and a ZIP
// archive; LAST.JPG, then NEXT.JPG; TAIL.JPG, then HEAD.PNG.
const CardTable& ModeCardTable();

using Stretches = std::vector<FailingDisk::Stretch>;

// The unreadable stretches of one mode-card case, `length` bytes each: inside
// the JPEG, PNG, WAV and ZIP files (64 KiB past their start, on a 4 KiB
// boundary of the card), ending with LAST.JPG's last sector, and where
// `length` is more than a sector, across the end of TAIL.JPG into HEAD.PNG.
Stretches CaseStretches(const FailingCard& card, uint64_t length);

// The bytes of [start, start + length) that lie in the stretches.
uint64_t UnreadableBytes(uint64_t start, uint64_t length, const Stretches& stretches);
// The file's bytes as the card reads with the stretches: every byte of it
// that lies in one as zero.
std::string ReadableBytes(const CardFile& file, const Stretches& stretches);
// How many sectors of the stretches fail (they hold whole sectors).
uint64_t BadSectors(const Stretches& stretches);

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
