// The memory cards of the end-to-end run (tests/fixtures/endtoend/make_cards.py),
// built once per version of the scripts into the build tree and shared by the
// test cases, and what they hold.
#pragma once

#include <map>
#include <string>

namespace endtoend {

struct Cards {
  std::string folder;
  std::string card;       // FAT32 with the scanner's samples, half deleted
  std::string forensics;  // Debian's forensics disk; empty when not installed
  // Contents of the files, by sample name (card) or digest (forensics).
  std::map<std::string, std::string> cardLive, cardDeleted, forensicsDeleted;
};

// Builds the cards when this version has not been built yet; throws when that
// fails.
const Cards& TheCards();

// The samples the card held, live and deleted, by name.
std::map<std::string, std::string> EveryFileOf(const Cards& cards);

// The SHA-256 of a file, as sha256sum prints it.
std::string Sha256Of(const std::string& path);

}  // namespace endtoend
