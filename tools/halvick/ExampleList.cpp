/*
 * Reads the example list line by line and keeps each well-formed path. Every line it refuses adds
 * a message to problems, and reading stops at "//", at the end of the input or on the 1001st path.
 */
#include "ExampleList.h"

namespace halvick {
namespace {

constexpr size_t kMaxPathLength = 4095;
constexpr size_t kMaxExamples = 1000;

// Reads one line ended by CR, LF or CR LF; false at the end of the input
// with nothing read.
bool readLine(std::istream& input, std::string& line) {
  line.clear();
  bool any = false;
  for (int c; (c = input.get()) != EOF;) {
    any = true;
    if (c == '\n') return true;
    if (c == '\r') {
      if (input.peek() == '\n') input.get();
      return true;
    }
    // Characters past kMaxPathLength + 4 are dropped, yet the line stays longer than "-f " plus
    // 4095, so an overlong path is still reported while memory stays bounded.
    if (line.size() <= kMaxPathLength + 3) line.push_back(static_cast<char>(c));
  }
  return any;
}

}  // namespace

ExampleList ReadExampleList(std::istream& input) {
  ExampleList list;
  std::string line;
  while (readLine(input, line)) {
    if (line == "//") break;
    if (line.empty()) continue;
    // "-f " alone, with no path after it, counts as a malformed line.
    if (line.rfind("-f ", 0) != 0 || line.size() == 3) {
      list.problems.push_back("not an example line (\"-f PATH\" expected): " + line.substr(0, 64));
    } else if (line.size() - 3 > kMaxPathLength) {
      list.problems.push_back("an example path longer than 4095 bytes");
    } else if (list.paths.size() >= kMaxExamples) {
      list.problems.push_back("more than 1000 examples: the rest are left out");
      break;
    } else {
      list.paths.push_back(line.substr(3));
    }
  }
  return list;
}

}  // namespace halvick
