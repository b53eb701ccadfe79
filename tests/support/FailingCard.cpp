/*
 * Makes a card image by running the card maker with the table's rows on its standard input, then
 * finds each file's bytes in the image to learn where it starts. The stretch helpers all rest on
 * intersecting half-open byte ranges of the card: UnreadableBytes counts overlaps, and Touched,
 * Findable and ReadableBytes build on the same ranges. CheckKeptFiles ties them together: for each
 * findable file it picks the written file by its head, checks its bytes with WrittenDifference,
 * and for touched files looks for the partial name in `ending`. The helpers read `card.files`,
 * which is filled only when the card was made.
 */
#include "tests/support/FailingCard.h"

#include "tests/support/TestPaths.h"
#include "tests/support/WholeFile.h"
#include "toolruns/EndingNotes.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kSector = 512, kPage = 4096;
// 64 KiB, so a stretch inside a file leaves its first sectors readable and the file findable.
constexpr uint64_t kInside = 64 << 10;  // where a stretch inside a file begins
constexpr size_t kHead = 4096;          // the bytes that tell the files apart

// E.g. roundUp(5000, 4096) is 9095 / 4096 = 2, times 4096 = 8192; an exact multiple stays as it
// is.
uint64_t roundUp(uint64_t n, uint64_t unit) { return (n + unit - 1) / unit * unit; }

bool inStretch(uint64_t at, const Stretches& stretches) {
  return std::any_of(stretches.begin(), stretches.end(), [at](const FailingDisk::Stretch& s) {
    return at >= s.first && at - s.first < s.second;
  });
}

}  // namespace

// Linear search; with duplicate names the first in card order wins.
const CardFile* FailingCard::named(const std::string& name) const {
  for (const CardFile& file : files)
    if (file.name == name) return &file;
  return nullptr;
}

FailingCard MakeFailingCard(const fs::path& folder, const CardTable& table) {
  FailingCard card;
  card.image = folder / "card.img";
  const fs::path files = folder / "card";
  const fs::path rows = folder / "card.txt";
  {
    // The braces close and flush the rows file before the script reads it.
    std::ofstream out(rows);
    for (const CardRow& row : table.rows) out << row.name << ' ' << row.maker << '\n';
  }
  // Paths are single-quoted because the test folder's name holds a blank and a non-ASCII letter;
  // `mkfsOptions` stays unquoted so it splits into separate arguments.
  const std::string command = "bash '" + std::string(TOVRIN_SOURCE_DIR) +
                              "/tests/fixtures/make_failing_card.sh' '" + card.image.string() +
                              "' '" + files.string() + "' " + std::to_string(table.mebibytes) +
                              " " + table.mkfsOptions + " <'" + rows.string() + "' >'" +
                              (folder / "card.log").string() + "' 2>&1";
  if (std::system(command.c_str()) != 0) {
    card.failure = "the card could not be made: " + ReadWholeFile(folder / "card.log");
    return card;
  }
  // The whole image is held in memory; each file's start is the first place its exact bytes occur
  // in it.
  const std::string image = ReadWholeFile(card.image);
  for (const CardRow& row : table.rows) {
    CardFile file{row.name, 0, ReadWholeFile(files / row.name)};
    const size_t at = image.find(file.bytes);
    // An empty file would match anywhere, and a fragmented one nowhere, so both fail the card.
    if (file.bytes.empty() || at == std::string::npos) {
      card.failure = row.name + " is not on the card in one piece";
      return card;
    }
    file.start = at;
    card.files.push_back(std::move(file));
  }
  return card;
}

// Built once on first call; 32 MiB volume, FAT16.
const CardTable& ModeCardTable() {
  static const CardTable table{{{"JPEG1.JPG", "noise 1 1400x1000"},
                                {"PNG1.PNG", "noise 2 800x700"},
                                {"WAV1.WAV", "whitenoise 12"},
                                {"ZIP1.ZIP", "zipped 3 800x600"},
                                {"LAST.JPG", "noise 4 1000x800"},
                                {"NEXT.JPG", "noise 5 300x200"},
                                {"TAIL.JPG", "noise 6 1000x800"},
                                {"HEAD.PNG", "noise 7 700x500"}},
                               32,
                               "-F 16"};
  return table;
}

// E.g. LAST.JPG at 100000 with 50000 bytes ends at 150000, rounded to 150016; with length 512 its
// stretch is {149504, 512}, its last sector.
Stretches CaseStretches(const FailingCard& card, uint64_t length) {
  Stretches stretches;
  for (const char* name : {"JPEG1.JPG", "PNG1.PNG", "WAV1.WAV", "ZIP1.ZIP"})
    if (const CardFile* file = card.named(name))
      stretches.push_back({roundUp(file->start + kInside, kPage), length});
  if (const CardFile* last = card.named("LAST.JPG")) {
    const uint64_t end = roundUp(last->start + last->bytes.size(), kSector);
    stretches.push_back({end - length, length});
  }
  const CardFile* tail = card.named("TAIL.JPG");
  const CardFile* head = card.named("HEAD.PNG");
  // The stretch begins `length / 2` before TAIL.JPG's rounded end and is long enough to reach
  // `length / 2` into HEAD.PNG, covering any gap between them.
  if (length > kSector && tail && head) {
    const uint64_t from = roundUp(tail->start + tail->bytes.size(), kSector) - length / 2;
    stretches.push_back({from, std::max(length, head->start + length / 2 - from)});
  }
  return stretches;
}

// E.g. stretch {1000, 200} and range [1100, 1500): begin 1100, end 1200, so 100 bytes.
uint64_t UnreadableBytes(uint64_t start, uint64_t length, const Stretches& stretches) {
  uint64_t bytes = 0;
  for (const auto& [from, size] : stretches) {
    const uint64_t begin = std::max(from, start), end = std::min(from + size, start + length);
    if (begin < end) bytes += end - begin;
  }
  return bytes;
}

std::string ReadableBytes(const CardFile& file, const Stretches& stretches) {
  std::string bytes = file.bytes;
  for (const auto& [from, length] : stretches) {
    const uint64_t begin = std::max(from, file.start), end = std::min(from + length, file.end());
    if (begin < end)
      std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(begin - file.start), end - begin,
                  '\0');
  }
  return bytes;
}

// Integer division: a stretch of 1000 bytes counts as one sector.
uint64_t BadSectors(const Stretches& stretches) {
  uint64_t sectors = 0;
  for (const auto& stretch : stretches) sectors += stretch.second / kSector;
  return sectors;
}

bool Touched(const CardFile& file, const Stretches& stretches) {
  return UnreadableBytes(file.start, file.bytes.size(), stretches) > 0;
}

// Only the first 512 bytes matter: a scan recognises a file by its head.
bool Findable(const CardFile& file, const Stretches& stretches) {
  return UnreadableBytes(file.start, kSector, stretches) == 0;
}

// A file shorter than 4 KiB is matched on all its bytes; a shorter written file fails the compare;
// the first match in path order wins.
std::string WrittenFileOf(const CardFile& file, const std::map<std::string, std::string>& written) {
  const std::string head = file.bytes.substr(0, kHead);
  for (const auto& [path, bytes] : written)
    if (bytes.compare(0, head.size(), head) == 0) return path;
  return "";
}

std::string WrittenDifference(const CardFile& file, const std::string& written,
                              const Stretches& stretches) {
  const uint64_t size = file.bytes.size();
  // at least the file's bytes up to the end of the first stretch in it
  uint64_t least = size;
  // E.g. a file at 0 of 100000 bytes with stretch {65536, 512} gives least 66048, the stretch's
  // end within the file.
  for (const auto& [from, length] : stretches)
    if (from < file.start + size && from + length > file.start)
      least = std::min(least, std::min(from + length - file.start, size));
  if (written.size() < least)
    return file.name + ": " + std::to_string(written.size()) + " bytes written, fewer than the " +
           std::to_string(least) + " up to the end of its unreadable stretch";
  // Bytes past the file's end pass only while they lie in a stretch and are zero.
  for (uint64_t i = 0; i < written.size(); ++i) {
    const bool unreadable = inStretch(file.start + i, stretches);
    if (unreadable && written[i] != '\0')
      return file.name + ": byte " + std::to_string(i) + " lies in an unreadable sector, not zero";
    if (!unreadable && i >= size)
      return file.name + ": runs on past its end into readable bytes at " + std::to_string(i);
    if (!unreadable && written[i] != file.bytes[i])
      return file.name + ": readable byte " + std::to_string(i) + " of " + std::to_string(size) +
             " differs (written as " + std::to_string(static_cast<uint8_t>(written[i])) + ")";
  }
  return "";
}

std::vector<KeptFile> CheckKeptFiles(const FailingCard& card, const Stretches& stretches,
                                     const std::map<std::string, std::string>& written,
                                     const std::string& ending, std::string& problems) {
  std::vector<KeptFile> kept;
  for (const CardFile& file : card.files) {
    if (!Findable(file, stretches)) continue;  // its head cannot be read: no scan finds it
    const std::string path = WrittenFileOf(file, written);
    if (path.empty()) {
      problems += file.name + " is not written\n";
      continue;
    }
    const std::string& bytes = written.at(path);
    const std::string difference = WrittenDifference(file, bytes, stretches);
    if (!difference.empty()) problems += path + ": " + difference + "\n";
    // Counted over the written length, which may fall short of or run past the file.
    const uint64_t unreadable = UnreadableBytes(file.start, bytes.size(), stretches);
    if (Touched(file, stretches) &&
        ending.find(toolruns::PartialFileName({bytes.size(), unreadable, path})) ==
            std::string::npos)
      problems += path + " (" + file.name + ") is not named partial with its " +
                  std::to_string(unreadable) + " unreadable bytes\n";
    // The pointers point into `card` and `written`, so those must outlive the returned list.
    kept.push_back({&file, path, &bytes});
  }
  return kept;
}
