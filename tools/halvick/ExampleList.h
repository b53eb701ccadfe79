// The learner's input: one "-f PATH" line per example file, ended by a line
// "//" (or by the end of the input). Lines end in CR, LF or CR LF.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace halvick {

struct ExampleList {
  std::vector<std::string> paths;
  std::vector<std::string> problems;  // one message per line that is not "-f PATH"
};

ExampleList ReadExampleList(std::istream& input);

}  // namespace halvick
