#include "Parser.h"
#include "ParserList.h"

namespace mennick {

const ParserEntry* ParserByName(std::string_view name) {
  static constexpr ParserEntry kParsers[] = {
#define MENNICK_PARSER(name, parse) {name, parse, nullptr},
#define MENNICK_SPLIT_PARSER(name, parse, carve) {name, parse, carve},
#include "ParserTable.inc"
#undef MENNICK_PARSER
#undef MENNICK_SPLIT_PARSER
  };
  for (const ParserEntry& entry : kParsers)
    if (entry.name == name) return &entry;
  return nullptr;
}

}  // namespace mennick
