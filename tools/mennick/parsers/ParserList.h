// Every structure parser and gap carver, declared from the one table of
// them (ParserTable.inc); each is defined in a file of its own.
#pragma once

#include "Parser.h"

namespace mennick {

#define MENNICK_PARSER(name, parse) Found parse(Source&, uint64_t start, uint64_t maxLength);
#define MENNICK_SPLIT_PARSER(name, parse, carve) \
  MENNICK_PARSER(name, parse)                    \
  Found carve(Source&, uint64_t start, uint64_t maxLength, Gap& gap);
#define MENNICK_PLACING_PARSER(name, parse) MENNICK_PARSER(name, parse)
#include "ParserTable.inc"
#undef MENNICK_PARSER
#undef MENNICK_SPLIT_PARSER
#undef MENNICK_PLACING_PARSER

}  // namespace mennick
