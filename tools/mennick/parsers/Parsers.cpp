/*
 * Looks up a family by name in a table expanded from ParserTable.inc, where split entries add a
 * gap carver and placing entries set placesParts.
 */
#include "Parser.h"
#include "ParserList.h"

namespace mennick {

const ParserEntry* ParserByName(std::string_view name) {
  static constexpr ParserEntry kParsers[] = {
#define MENNICK_PARSER(name, parse) {name, parse, nullptr, false},
#define MENNICK_SPLIT_PARSER(name, parse, carve) {name, parse, carve, false},
#define MENNICK_PLACING_PARSER(name, parse) {name, parse, nullptr, true},
#include "ParserTable.inc"
#undef MENNICK_PARSER
#undef MENNICK_SPLIT_PARSER
#undef MENNICK_PLACING_PARSER
  };
  // The first entry with the name wins, so a repeated name hides any later entry.
  for (const ParserEntry& entry : kParsers)
    if (entry.name == name) return &entry;
  return nullptr;
}

}  // namespace mennick
