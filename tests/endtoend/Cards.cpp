/*
 * Builds the end-to-end card images once per set of generator inputs and reads back what they
 * hold. build hashes the script and the files it draws on into a folder name, builds there under a
 * file lock, then loads the card's sample table into live and deleted maps; TheCards keeps the
 * result for the whole process.
 */
#include "tests/endtoend/Cards.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "platform/ProcessRunner.h"
#include "tests/support/WholeFile.h"

namespace fs = std::filesystem;

namespace endtoend {

std::string Sha256Of(const std::string& path) {
  const std::string output = platform::RunProgram("/usr/bin/sha256sum", {path}).output;
  // sha256sum prints the digest, two blanks and the path, so everything before the first blank is
  // the digest.
  return output.substr(0, output.find(' '));
}

namespace {

Cards build() {
  const std::string fixtures = std::string(TOVRIN_SOURCE_DIR) + "/tests/fixtures/";
  const std::string script = fixtures + "endtoend/make_cards.py";
  // A change in the script or any of its inputs almost always changes this hash and so the folder,
  // and an older build is then left unused.
  const size_t version = std::hash<std::string>()(
      ReadWholeFile(script) + FolderText(fixtures + "mennick", ".py") +
      FolderText(std::string(TOVRIN_SOURCE_DIR) + "/tools/mennick/MennickTypes", ".type") +
      ReadWholeFile(std::string(TOVRIN_SOURCE_DIR) + "/bench/mennick/vfat_recovery.py"));
  const std::string parent = std::string(TOVRIN_BINARY_DIR) + "/tests/endtoend";
  fs::create_directories(parent);
  Cards cards;
  cards.folder = parent + "/cards-" + std::to_string(version);
  // Test cases run side by side: one builds, the others wait for it.
  const int lock = open((cards.folder + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  // The lock is taken on a file beside the folder, not inside it, because the folder itself may be
  // removed and rebuilt.
  flock(lock, LOCK_EX);
  // The done marker is written only after the script succeeded, so a build cut off midway is wiped
  // and redone on the next run.
  if (!fs::exists(cards.folder + "/done")) {
    fs::remove_all(cards.folder);
    fs::create_directories(cards.folder);
    const auto made =
        platform::RunProgram("/usr/bin/env", {"python3", script, cards.folder, "TOVRINCARD"});
    if (made.exitCode != 0) {
      close(lock);
      throw std::runtime_error("the cards could not be built: " + made.output + made.errors);
    }
    std::ofstream(cards.folder + "/done") << "yes\n";
  }
  close(lock);

  cards.card = cards.folder + "/card.img";
  std::istringstream rows(ReadWholeFile(cards.card + ".tsv"));
  // Each row has five blank-separated fields; only the sample name and state are used, and state
  // "deleted" goes to cardDeleted, any other to cardLive.
  for (std::string offset, length, format, sample, state;
       rows >> offset >> length >> format >> sample >> state;)
    (state == "deleted" ? cards.cardDeleted : cards.cardLive)[sample] =
        ReadWholeFile(cards.folder + "/samples/" + sample);
  if (fs::exists(cards.folder + "/forensics.img")) {
    cards.forensics = cards.folder + "/forensics.img";
    for (const auto& entry : fs::directory_iterator(cards.folder + "/forensics-deleted"))
      cards.forensicsDeleted[entry.path().filename().string()] = ReadWholeFile(entry.path());
  }
  return cards;
}

}  // namespace

const Cards& TheCards() {
  // Built once per process; if build throws, the next call tries again.
  static const Cards cards = build();
  return cards;
}

std::map<std::string, std::string> EveryFileOf(const Cards& cards) {
  std::map<std::string, std::string> all = cards.cardLive;
  // insert keeps existing keys, so a name in both maps keeps its live content.
  all.insert(cards.cardDeleted.begin(), cards.cardDeleted.end());
  return all;
}

}  // namespace endtoend
