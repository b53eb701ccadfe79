// What the byte-by-byte search looks for of each signature: up to six fixed
// bytes from its longest run of fixed bytes, the six with the most
// different values in it. Every position where the whole signature matches
// has them in place, and the candidate table turns down the other positions
// they name.
//
// Six bytes name hardly more positions than the whole run, on random data
// or on a disk's files, but Hyperscan compiles longer literals several
// times slower, and every byte-by-byte scan pays that compile at its start.
// Six bytes of different values rather than the run's first six: a run of
// zeros or blanks would name every position in such runs on a disk.
#pragma once

#include "Catalog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mennick {

struct SearchedLiteral {
  std::string bytes;
  // Per signature it serves: the bytes from a candidate's start to where
  // the literal ends (the signature's offset included); without repeats.
  std::vector<uint32_t> reaches;
};

// The literals of every signature of `formats`, each once.
std::vector<SearchedLiteral> ChooseSearchedLiterals(const std::vector<Format>& formats);

}  // namespace mennick
