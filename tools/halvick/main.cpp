// Halvick: learns a custom format from example files.
// Reads "-f PATH" lines up to "//" on its standard input, then prints what the
// examples have in common as "Halvick," lines (see LearnReport.h) and ends.
#include "ExampleList.h"
#include "LearnReport.h"
#include "Learner.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace {

void print(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main() {
  halvick::ExampleList list = halvick::ReadExampleList(std::cin);
  for (const std::string& problem : list.problems) print(halvick::ErrorLine(problem));
  std::vector<halvick::ExampleFile> examples;
  for (size_t i = 0; i < list.paths.size(); ++i) {
    halvick::LeftOut leftOut;
    if (auto file = halvick::ExampleFile::Open(list.paths[i], leftOut))
      examples.push_back(std::move(*file));
    else if (leftOut.tooLarge)
      print(halvick::TooLargeLine(list.paths[i]));
    else
      print(halvick::ErrorLine("example left out: " + leftOut.why));
  }
  print(halvick::ExamplesLine(examples.size(), list.paths.size()));
  int shown = -1;
  const halvick::Learned learned = halvick::Learn(examples, [&](int percent) {
    if (percent != shown) print(halvick::ProgressLine(shown = percent));
  });
  print(halvick::ResultLines(learned));
  if (learned.failure.empty() && learned.ends.empty()) {  // the files end at the limit
    uint64_t largest = 0;
    for (const halvick::ExampleFile& example : examples) largest = std::max(largest, example.size());
    print(halvick::SizeLimitLine(largest));
  }
  print(halvick::FinishedLine());
  return learned.failure.empty() ? 0 : 1;
}
