// The cards the tool-level tests serve through the failing disk, each a
// table of files (tests/support/FailingCard.h) and its unreadable stretches.
#pragma once

#include "tests/support/FailingCard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A card of pictures whose headers give their length (BMP), the middle two
// and the last two back to back, with stretches of every shape: one sector,
// eight sectors across a page boundary, 64 KiB and 1 MiB inside pictures, a
// picture's last sector, and a stretch across the end of one picture and the
// start of the next.
struct BadStretch {
  std::string what;
  FailingDisk::Stretch stretch;  // start and length, whole sectors
};
const CardTable& PictureCardTable();
std::vector<BadStretch> PictureCardStretches(const FailingCard& card);
Stretches StretchesOf(const std::vector<BadStretch>& bad);

// A worn card: real files of every family whose walk finds its place again
// past a hole (photos with and without restart markers, a song, a picture, a
// film, an archive, a sound; a camcorder's transport stream, a camera's AVI,
// Matroska and Flash films, FLAC and Ogg sounds, a GIF, a TAR archive: the
// AVI's and the TAR's middle sectors hold a chunk's and a member's header),
// each with one unreadable sector in its middle, and a large photo with 4 KiB
// unreadable in its middle.
const CardTable& WornCardTable();
Stretches WornCardHoles(const FailingCard& card);

// Runs `program` with its standard input read from a file of `input` made
// in `folder`; gives its standard output.
std::string RunWithInput(const std::string& program, const std::string& input,
                         const std::filesystem::path& folder);

// The tests of this suite: each serves a card through the failing disk.
class FailingSectors : public ::testing::Test {
 protected:
  // Makes the card of `table` in `folder` and serves it through the failing
  // disk with the stretches `stretchesOf` places on it. Where that cannot
  // be done the test fails (no card) or is skipped (no disk), and `disk`
  // stays empty.
  void serve(const std::filesystem::path& folder, const CardTable& table,
             const std::function<Stretches(const FailingCard&)>& stretchesOf);

  FailingCard card;
  Stretches stretches;
  std::unique_ptr<FailingDisk> disk;
};
