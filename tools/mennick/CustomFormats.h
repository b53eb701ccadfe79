// The user's custom formats, as the format learner records them: entries
// "filetype:" CR "name:<name>" CR, then definition lines of items
// "key:value" separated by one blank. The scanner uses:
//   ext:<extension>                       the file-name extension
//   max:<n>                               the largest file, in MiB (2048 when absent,
//                                         as in files written before the learner said it)
//   idtype: idfrom:<offset> id:<hex>      a start identifier: these bytes at
//                                         this offset from the file's start
//   idlast: idextra:<n>, then TAB TAB idto:-1, then TAB TAB id:<hex>
//                                         an end identifier: the file ends n
//                                         bytes after these bytes
// Identifiers are written as hexadecimal bytes ("??" for any byte). Items
// type:, creator: and app: are the learner's notes and play no part.
//
// A file is found where all its start identifiers hold; it ends at the first
// place after them where one of its end identifiers occurs (plus that
// identifier's extra bytes), and without end identifiers where the next file
// of the format begins on a sector, else at its largest size (the learner
// writes the largest example's, with room to spare). Nothing checks the
// bytes between: the scan goes on inside such a file, and what lies there
// is found as well. The file is written by the user and read by a root process: every
// length is bounded, and an entry that breaks a rule is left out with a
// message naming the entry and the rule.
#pragma once

#include "Catalog.h"

#include <string>
#include <vector>

namespace mennick {

// Formats for the entries of `text`; `problems` receives one message per
// entry left out.
std::vector<Format> ParseCustomFormats(const std::string& text, std::vector<std::string>& problems);

}  // namespace mennick
